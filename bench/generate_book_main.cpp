// generate_book OUTPUT [ROWS]: writes a large book for trying Tillwick out.
#include "generate_book.h"

#include "store/udatamodule.h"

#include <QCoreApplication>
#include <cstdio>

// Exit codes: 2 without OUTPUT, 1 when the generator throws, 0 for a finished book.
int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: generate_book OUTPUT [ROWS]\n");
    return 2;
  }
  const long long rows = argc > 2 ? std::atoll(argv[2]) : 1000000;
  // GenerateBook needs a live data module and leaves the book open on it, so dm is built first.
  TMyDataModule dm;
  try {
    GenerateBook(QString::fromLocal8Bit(argv[1]), ShapeWithSameDensity(rows));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "generate_book: %s\n", e.what());
    return 1;
  }
  return 0;
}

-- Kept for tests and benchmarks: the schema of version-1 data files exactly as
-- the released program wrote them (with PRAGMA user_version=1). Never change it.
--
-- Tillwick data file, schema version 1.
--
-- Amounts are INTEGER ten-thousandths, rates REAL, dates ISO text YYYY-MM-DD,
-- booleans 0/1. Name columns use the UNICASE collation that every Tillwick
-- connection registers: names compare without regard to case, accented
-- letters included ("Café" = "CAFÉ"). Names are never unique.

CREATE TABLE tbCurrency (
  CurrencyID                  INTEGER PRIMARY KEY AUTOINCREMENT,
  CurrencySymbol              TEXT COLLATE UNICASE,
  InternationalCurrencySymbol TEXT COLLATE UNICASE,
  CurrencyRate                REAL NOT NULL DEFAULT 1,
  IsBaseCurrency              INTEGER NOT NULL DEFAULT 0,
  LastUpdated                 TEXT
);

CREATE TABLE tbAccount (
  AccountId          INTEGER PRIMARY KEY AUTOINCREMENT,
  AccountDescription TEXT COLLATE UNICASE,
  RecordDescription  TEXT COLLATE UNICASE,
  CurrencyID         INTEGER,
  Type               TEXT COLLATE UNICASE
);

CREATE TABLE tbPayee (
  PayeeId   INTEGER PRIMARY KEY AUTOINCREMENT,
  PayeeName TEXT COLLATE UNICASE,
  Type      TEXT COLLATE UNICASE,
  Amt       INTEGER NOT NULL DEFAULT 0 CHECK (typeof(Amt) = 'integer'),
  Frequency TEXT NOT NULL DEFAULT ' '
);

CREATE TABLE tbCategory (
  CategoryId          INTEGER PRIMARY KEY AUTOINCREMENT,
  CategoryDescription TEXT COLLATE UNICASE,
  Type                TEXT COLLATE UNICASE,
  Amt                 INTEGER NOT NULL DEFAULT 0 CHECK (typeof(Amt) = 'integer'),
  Frequency           TEXT NOT NULL DEFAULT ' '
);

CREATE TABLE tbTransactions (
  TransactionId       INTEGER PRIMARY KEY AUTOINCREMENT,
  CompanyId           INTEGER NOT NULL DEFAULT 1,
  TransactionDate     TEXT NOT NULL
                      CHECK (TransactionDate GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9]'),
  PayeeId             INTEGER NOT NULL DEFAULT -1,
  Amount              INTEGER NOT NULL DEFAULT 0 CHECK (typeof(Amount) = 'integer'),
  strNote             TEXT,
  CategoryId          INTEGER NOT NULL DEFAULT -1,
  AccountId           INTEGER NOT NULL DEFAULT -1,
  LinkedTransactionID INTEGER NOT NULL DEFAULT 0,
  InternalDescription TEXT NOT NULL DEFAULT '',
  OtherAccountID      INTEGER NOT NULL DEFAULT 0,
  CurrencyID          INTEGER NOT NULL DEFAULT 1,
  CurrencyRate        REAL NOT NULL DEFAULT 1,
  Status              TEXT NOT NULL DEFAULT ' '
);

CREATE TABLE MySettings (
  Password         TEXT,
  DefaultAccountId INTEGER,
  DefaultDigits    INTEGER,
  AutoBackup       TEXT,
  AutoTransaction  TEXT
);

-- The register reads one account's month in date, then number order.
CREATE INDEX ixTransactionsAccountDate ON tbTransactions (AccountId, TransactionDate, TransactionId);
-- A payee's usual category, and moving transactions between payees or categories.
CREATE INDEX ixTransactionsPayee ON tbTransactions (PayeeId);
CREATE INDEX ixTransactionsCategory ON tbTransactions (CategoryId);
-- Look-ups by name (case-insensitive through the column collation).
CREATE INDEX ixPayeeName ON tbPayee (PayeeName);
CREATE INDEX ixCategoryName ON tbCategory (CategoryDescription);
CREATE INDEX ixAccountName ON tbAccount (AccountDescription);

-- Per account and month, the sum of the amounts. Derived from tbTransactions
-- and kept by the triggers below inside every write, so an opening balance is
-- a sum over at most a few hundred months instead of over every earlier row.
CREATE TABLE tbMonthTotals (
  AccountId INTEGER NOT NULL,
  YearMonth INTEGER NOT NULL,  -- year * 100 + month
  Total     INTEGER NOT NULL,
  PRIMARY KEY (AccountId, YearMonth)
) WITHOUT ROWID;

CREATE TRIGGER trTransactionsInsert AFTER INSERT ON tbTransactions
BEGIN
  INSERT INTO tbMonthTotals (AccountId, YearMonth, Total)
  VALUES (NEW.AccountId,
          CAST(substr(NEW.TransactionDate, 1, 4) AS INTEGER) * 100 + CAST(substr(NEW.TransactionDate, 6, 2) AS INTEGER),
          NEW.Amount)
  ON CONFLICT (AccountId, YearMonth) DO UPDATE SET Total = Total + excluded.Total;
END;

CREATE TRIGGER trTransactionsDelete AFTER DELETE ON tbTransactions
BEGIN
  UPDATE tbMonthTotals SET Total = Total - OLD.Amount
  WHERE AccountId = OLD.AccountId
    AND YearMonth = CAST(substr(OLD.TransactionDate, 1, 4) AS INTEGER) * 100 + CAST(substr(OLD.TransactionDate, 6, 2) AS INTEGER);
END;

CREATE TRIGGER trTransactionsUpdate AFTER UPDATE OF Amount, AccountId, TransactionDate ON tbTransactions
BEGIN
  UPDATE tbMonthTotals SET Total = Total - OLD.Amount
  WHERE AccountId = OLD.AccountId
    AND YearMonth = CAST(substr(OLD.TransactionDate, 1, 4) AS INTEGER) * 100 + CAST(substr(OLD.TransactionDate, 6, 2) AS INTEGER);
  INSERT INTO tbMonthTotals (AccountId, YearMonth, Total)
  VALUES (NEW.AccountId,
          CAST(substr(NEW.TransactionDate, 1, 4) AS INTEGER) * 100 + CAST(substr(NEW.TransactionDate, 6, 2) AS INTEGER),
          NEW.Amount)
  ON CONFLICT (AccountId, YearMonth) DO UPDATE SET Total = Total + excluded.Total;
END;

-- Rows every new data file starts with.
INSERT INTO tbCurrency (CurrencyID, CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, IsBaseCurrency, LastUpdated)
VALUES (1, '$', 'USD', 1, 1, NULL);

INSERT INTO tbAccount (AccountId, AccountDescription, RecordDescription, CurrencyID, Type)
VALUES (1, 'Cash', 'Cash', 1, NULL),
       (2, 'Savings', 'Savings', 1, NULL);

INSERT INTO tbPayee (PayeeId, PayeeName, Type, Amt, Frequency) VALUES (1, NULL, 'Expense', 0, ' ');
INSERT INTO tbCategory (CategoryId, CategoryDescription, Type, Amt, Frequency) VALUES (1, NULL, 'Expense', 0, ' ');

INSERT INTO MySettings (Password, DefaultAccountId, DefaultDigits, AutoBackup, AutoTransaction)
VALUES ('', 1, 2, 'Y', 'Y');

-- Tillwick data file, schema version 3 (PRAGMA user_version), marked with
-- PRAGMA application_id 1416394603 (0x546C776B, "Tlwk").
--
-- Amounts are INTEGER ten-thousandths, rates REAL, dates ISO text YYYY-MM-DD,
-- booleans 0/1. The file declares only SQLite's built-in collations and
-- functions, so any SQLite tool can read, check and dump it.
--
-- Names compare without regard to case, accented letters included ("Café" =
-- "CAFÉ"). Each name column has a key column beside it (its name + "Key")
-- holding the name in Unicode simple case folding; Tillwick writes it on
-- every insert and rename, compares and sorts names by it, and repairs keys
-- that are missing or stale (rows written by another program) when it opens
-- the file. Names are never unique.

CREATE TABLE tbCurrency (
  CurrencyID                     INTEGER PRIMARY KEY AUTOINCREMENT,
  CurrencySymbol                 TEXT,
  InternationalCurrencySymbol    TEXT,
  CurrencyRate                   REAL NOT NULL DEFAULT 1,
  IsBaseCurrency                 INTEGER NOT NULL DEFAULT 0,
  LastUpdated                    TEXT,
  CurrencySymbolKey              TEXT,
  InternationalCurrencySymbolKey TEXT
);

CREATE TABLE tbAccount (
  AccountId             INTEGER PRIMARY KEY AUTOINCREMENT,
  AccountDescription    TEXT,
  RecordDescription     TEXT,
  CurrencyID            INTEGER,
  Type                  TEXT,
  AccountDescriptionKey TEXT
);

CREATE TABLE tbPayee (
  PayeeId      INTEGER PRIMARY KEY AUTOINCREMENT,
  PayeeName    TEXT,
  Type         TEXT,
  Amt          INTEGER NOT NULL DEFAULT 0 CHECK (typeof(Amt) = 'integer'),
  Frequency    TEXT NOT NULL DEFAULT ' ',
  PayeeNameKey TEXT
);

CREATE TABLE tbCategory (
  CategoryId             INTEGER PRIMARY KEY AUTOINCREMENT,
  CategoryDescription    TEXT,
  Type                   TEXT,
  Amt                    INTEGER NOT NULL DEFAULT 0 CHECK (typeof(Amt) = 'integer'),
  Frequency              TEXT NOT NULL DEFAULT ' ',
  CategoryDescriptionKey TEXT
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
-- Look-ups by name: through the case-folded key, default (binary) collation.
CREATE INDEX ixPayeeNameKey ON tbPayee (PayeeNameKey);
CREATE INDEX ixCategoryDescriptionKey ON tbCategory (CategoryDescriptionKey);
CREATE INDEX ixAccountDescriptionKey ON tbAccount (AccountDescriptionKey);
CREATE INDEX ixCurrencySymbolKey ON tbCurrency (CurrencySymbolKey);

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

-- Bank statement import. Every row an import stored, kept when the
-- transaction is later deleted, so a later overlapping statement does not
-- bring it back: OFX rows by the bank's id (FITID), CSV rows by their payee
-- text as the file wrote it (Source 'OFX' or 'CSV', RowKey the FITID or the
-- payee). TransactionId is the row stored.
CREATE TABLE tbImportedRow (
  ImportedRowId   INTEGER PRIMARY KEY AUTOINCREMENT,
  AccountId       INTEGER NOT NULL,
  Source          TEXT NOT NULL,
  RowKey          TEXT NOT NULL,
  TransactionDate TEXT NOT NULL,
  Amount          INTEGER NOT NULL CHECK (typeof(Amount) = 'integer'),
  TransactionId   INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX ixImportedRowAccount ON tbImportedRow (AccountId, Source, TransactionDate);
CREATE INDEX ixImportedRowTransaction ON tbImportedRow (TransactionId);

-- The book account each statement account goes to: Kind 'OFX' with LinkKey
-- "<bank id>/<account id>", or Kind 'CSV' with the mapping's name key.
CREATE TABLE tbStatementLink (
  Kind      TEXT NOT NULL,
  LinkKey   TEXT NOT NULL,
  AccountId INTEGER NOT NULL,
  PRIMARY KEY (Kind, LinkKey)
) WITHOUT ROWID;

-- CSV column mappings by name ("key=value" lines); LastUsed orders them
-- (the one used last for an account is offered for it).
CREATE TABLE tbCsvMapping (
  MappingKey  TEXT PRIMARY KEY,
  MappingName TEXT NOT NULL,
  Definition  TEXT NOT NULL,
  AccountId   INTEGER NOT NULL DEFAULT -1,
  LastUsed    INTEGER NOT NULL DEFAULT 0
) WITHOUT ROWID;

-- Rows every new data file starts with.
INSERT INTO tbCurrency (CurrencyID, CurrencySymbol, InternationalCurrencySymbol, CurrencyRate, IsBaseCurrency, LastUpdated,
                        CurrencySymbolKey, InternationalCurrencySymbolKey)
VALUES (1, '$', 'USD', 1, 1, NULL, '$', 'usd');

INSERT INTO tbAccount (AccountId, AccountDescription, RecordDescription, CurrencyID, Type, AccountDescriptionKey)
VALUES (1, 'Cash', 'Cash', 1, NULL, 'cash'),
       (2, 'Savings', 'Savings', 1, NULL, 'savings');

INSERT INTO tbPayee (PayeeId, PayeeName, Type, Amt, Frequency, PayeeNameKey) VALUES (1, NULL, 'Expense', 0, ' ', NULL);
INSERT INTO tbCategory (CategoryId, CategoryDescription, Type, Amt, Frequency, CategoryDescriptionKey) VALUES (1, NULL, 'Expense', 0, ' ', NULL);

INSERT INTO MySettings (Password, DefaultAccountId, DefaultDigits, AutoBackup, AutoTransaction)
VALUES ('', 1, 2, 'Y', 'Y');

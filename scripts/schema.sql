-- The statement tables and the indexes of the per-account statements. Run after a connect
-- (isql-fb -i); the database's default character set comes from its CREATE DATABASE.

CREATE TABLE EXTRATOS (
  DATA DATE,
  AGO VARCHAR(10),
  DOCUMENTO VARCHAR(20),
  HISTORICO VARCHAR(30),
  VALOR DOUBLE PRECISION,
  SITUACAO VARCHAR(1),
  LOCALIZADO VARCHAR(3),
  AG VARCHAR(10),
  CONTA VARCHAR(20),
  OBS VARCHAR(300)
);

CREATE TABLE EXTRATO_SALDOS (
  AG VARCHAR(10),
  CONTA VARCHAR(20),
  SALDO DOUBLE PRECISION,
  SALDO_ANTERIOR DOUBLE PRECISION,
  DATA_BASE DATE
);

-- Every per-account statement selects by the account key and a period.
CREATE INDEX IDX_EXTRATOS_CONTA ON EXTRATOS COMPUTED BY (AG ||' - '|| CONTA);
CREATE INDEX IDX_EXTRATOS_DATA ON EXTRATOS (DATA);
-- The history list reads one index entry per distinct history instead of every row.
CREATE INDEX IDX_EXTRATOS_HISTORICO ON EXTRATOS (HISTORICO);
-- The list of one account and period comes in its order (date, history) without a sort.
CREATE INDEX IDX_EXTRATOS_DATA_HISTORICO ON EXTRATOS (DATA, HISTORICO);
CREATE INDEX IDX_EXTRATO_SALDOS_CONTA ON EXTRATO_SALDOS COMPUTED BY (AG ||' - '|| CONTA);
-- The import's duplicate count finds its rows by document, whatever the date holds, and so does
-- the search for a document.
CREATE INDEX IDX_EXTRATOS_DOCUMENTO ON EXTRATOS (DOCUMENTO);

COMMIT;

-- The OFX transaction ids already imported, per account, and the entry each became: a
-- transaction whose FITID is here is not stored again, even when the bank has changed its memo.
-- The module uses the table where it exists and works without it. AG and CONTA are wider than in
-- EXTRATOS, so that they hold an existing database's wider columns too.
CREATE TABLE EXTRATO_OFX_FITID (
  AG VARCHAR(30) NOT NULL,
  CONTA VARCHAR(40) NOT NULL,
  FITID VARCHAR(255) NOT NULL,
  DATA DATE,
  DOCUMENTO VARCHAR(20),
  HISTORICO VARCHAR(30),
  VALOR DOUBLE PRECISION,
  SITUACAO VARCHAR(1),
  CONSTRAINT PK_EXTRATO_OFX_FITID PRIMARY KEY (AG, CONTA, FITID)
);

COMMIT;

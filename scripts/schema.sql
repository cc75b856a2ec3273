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
-- The same list's first screen without first collecting every entry of the account: its stretch
-- of this index is in the list's order (the account's branch and number bound beside its key).
CREATE INDEX IDX_EXTRATOS_AG_CONTA_DATA ON EXTRATOS (AG, CONTA, DATA, HISTORICO);
CREATE INDEX IDX_EXTRATO_SALDOS_CONTA ON EXTRATO_SALDOS COMPUTED BY (AG ||' - '|| CONTA);
-- The import's duplicate count finds its rows by document, whatever the date holds, and so does
-- the search for a document.
CREATE INDEX IDX_EXTRATOS_DOCUMENTO ON EXTRATOS (DOCUMENTO);

COMMIT;

-- The OFX transaction ids already imported, per account, and the entry each became: a
-- transaction whose FITID is here is not stored again, even when the bank has changed its memo.
-- The module uses the table where it exists and works without it. AG and CONTA are wider than in
-- EXTRATOS, so that they hold an existing database's wider columns too.
-- One row per account key that was imported: an import writes its account's row in each batch's
-- transaction, so two imports of one account take turns while imports of other accounts and note
-- saves go on. The committed row names who took it last, from where and since when. Where the
-- table is missing, an import reserves the whole of EXTRATOS for each batch.
CREATE TABLE EXTRATO_IMPORTACAO_TRAVAS (
  CHAVE VARCHAR(80) NOT NULL,
  CONEXAO BIGINT,
  USUARIO VARCHAR(63),
  ESTACAO VARCHAR(255),
  DESDE TIMESTAMP,
  CONSTRAINT PK_EXTRATO_IMPORTACAO_TRAVAS PRIMARY KEY (CHAVE)
);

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

-- The import history: one row per import, and the entries each one stored, written in the batch
-- transactions that store the entries. LANCAMENTOS lists up to a batch of entries, one a line:
-- occurrence, date (ISO), AG, CONTA, AGO, DOCUMENTO, HISTORICO, VALOR and SITUACAO separated by
-- tabs, as the import bound them ("%", tab and line breaks written %25, %09, %0A, %0D); the
-- occurrence tells equal entries of an account's day apart. A row per batch rather than per entry:
-- the history then costs the import a few percent.
CREATE SEQUENCE EXTRATO_IMPORTACOES_SEQ;

CREATE TABLE EXTRATO_IMPORTACOES (
  ID BIGINT NOT NULL,
  ARQUIVO VARCHAR(255),
  TAMANHO BIGINT,
  SHA256 VARCHAR(64),
  FORMATO VARCHAR(3),
  USUARIO VARCHAR(63),
  ESTACAO VARCHAR(255),
  INICIO TIMESTAMP,
  FIM TIMESTAMP,
  GRAVADOS INTEGER,
  DUPLICADOS INTEGER,
  SALDOS INTEGER,
  LIMPEZA_VISANET INTEGER,
  LIMPEZA_COBRANCA INTEGER,
  CONTAS VARCHAR(1000),
  DATA_INICIAL DATE,
  DATA_FINAL DATE,
  SITUACAO VARCHAR(12),
  REMOVIDOS INTEGER,
  DESFEITA_POR VARCHAR(63),
  DESFEITA_EM TIMESTAMP,
  CONSTRAINT PK_EXTRATO_IMPORTACOES PRIMARY KEY (ID)
);
CREATE INDEX IDX_EXTRATO_IMPORTACOES_SHA256 ON EXTRATO_IMPORTACOES (SHA256);

CREATE TABLE EXTRATO_IMPORTACAO_LANCAMENTOS (
  IMPORTACAO BIGINT NOT NULL,
  PARTE INTEGER NOT NULL,
  QTD INTEGER NOT NULL,
  LANCAMENTOS VARCHAR(8000)
);
CREATE INDEX IDX_EXTRATO_IMPORTACAO_LANC ON EXTRATO_IMPORTACAO_LANCAMENTOS (IMPORTACAO);

-- Every change of an entry's mark or note, whichever program makes it, written by the trigger
-- below. The texts are wider than in EXTRATOS, so that a wider column of an existing database
-- never makes the change itself fail. DB_KEY tells equal entries of one account apart.
CREATE SEQUENCE EXTRATO_MARCACOES_SEQ;

CREATE TABLE EXTRATO_MARCACOES (
  ID BIGINT NOT NULL,
  AG VARCHAR(30),
  CONTA VARCHAR(40),
  DATA DATE,
  AGO VARCHAR(20),
  DOCUMENTO VARCHAR(40),
  HISTORICO VARCHAR(60),
  VALOR DOUBLE PRECISION,
  SITUACAO VARCHAR(2),
  DB_KEY CHAR(8) CHARACTER SET OCTETS,
  LOCALIZADO_ANTES VARCHAR(10),
  LOCALIZADO VARCHAR(10),
  OBS_ANTES VARCHAR(2000),
  OBS VARCHAR(2000),
  USUARIO VARCHAR(63),
  ENDERECO VARCHAR(255),
  MOMENTO TIMESTAMP,
  CONSTRAINT PK_EXTRATO_MARCACOES PRIMARY KEY (ID)
);
CREATE INDEX IDX_EXTRATO_MARCACOES_ENTRADA ON EXTRATO_MARCACOES (DATA, DOCUMENTO);

COMMIT;

SET TERM ^ ;
CREATE OR ALTER TRIGGER EXTRATOS_MARCACOES FOR EXTRATOS ACTIVE AFTER UPDATE POSITION 0 AS
BEGIN
  IF (NEW.LOCALIZADO IS DISTINCT FROM OLD.LOCALIZADO OR NEW.OBS IS DISTINCT FROM OLD.OBS) THEN
    INSERT INTO EXTRATO_MARCACOES (ID, AG, CONTA, DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, DB_KEY,
                                   LOCALIZADO_ANTES, LOCALIZADO, OBS_ANTES, OBS, USUARIO, ENDERECO, MOMENTO)
    VALUES (NEXT VALUE FOR EXTRATO_MARCACOES_SEQ, NEW.AG, NEW.CONTA, NEW.DATA, NEW.AGO, NEW.DOCUMENTO, NEW.HISTORICO,
            NEW.VALOR, NEW.SITUACAO, NEW.RDB$DB_KEY, OLD.LOCALIZADO, NEW.LOCALIZADO, OLD.OBS, NEW.OBS, CURRENT_USER,
            RDB$GET_CONTEXT('SYSTEM', 'CLIENT_ADDRESS'), CURRENT_TIMESTAMP);
END^
SET TERM ; ^

-- The trigger writes the marks' history with rights of its own: users only read it.
GRANT INSERT ON EXTRATO_MARCACOES TO TRIGGER EXTRATOS_MARCACOES;
GRANT USAGE ON SEQUENCE EXTRATO_MARCACOES_SEQ TO TRIGGER EXTRATOS_MARCACOES;

COMMIT;

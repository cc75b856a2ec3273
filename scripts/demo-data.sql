-- Demo entries: three accounts over the last six weeks, today included.
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE d DATE;
  DECLARE a INTEGER;
  DECLARE n INTEGER;
  DECLARE ag VARCHAR(10);
  DECLARE conta VARCHAR(20);
BEGIN
  a = 0;
  WHILE (a < 3) DO
  BEGIN
    IF (a = 0) THEN BEGIN ag = '0001'; conta = '12345-6'; END
    IF (a = 1) THEN BEGIN ag = '0001'; conta = '98765-4'; END
    IF (a = 2) THEN BEGIN ag = '3''105'; conta = '55500-1'; END
    INSERT INTO EXTRATO_SALDOS (AG, CONTA, SALDO, SALDO_ANTERIOR, DATA_BASE)
      VALUES (:ag, :conta, 1500 + 250 * :a, 25000 - 4000 * :a, CURRENT_DATE - 43);
    d = CURRENT_DATE - 42;
    n = 0;
    WHILE (d <= CURRENT_DATE) DO
    BEGIN
      IF (EXTRACT(WEEKDAY FROM d) BETWEEN 1 AND 5 OR d = CURRENT_DATE) THEN
      BEGIN
        n = n + 1;
        INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)
          VALUES (:d, '0000', LPAD(700000 + :n * 13 + :a, 17, '0'), 'CHEQUE COMPENSADO',
                  150.5 + MOD(:n * 37 + :a * 11, 900), 'D', 'NÃO', :ag, :conta);
        INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)
          VALUES (:d, '0' || (101 + :a), LPAD(810000 + :n * 7, 17, '0'), 'DEPOSITO EM DINHEIRO',
                  500 + MOD(:n * 53 + :a * 7, 1200) + 0.25, 'C', IIF(MOD(:n, 4) = 0, 'SIM', 'NÃO'), :ag, :conta);
        INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)
          VALUES (:d, '0000', LPAD(900000 + :n, 17, '0'), 'TARIFA BANCARIA', 12.9, 'D', 'NÃO', :ag, :conta);
        IF (MOD(:n, 3) = 0) THEN
        BEGIN
          INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)
            VALUES (:d, '0' || (201 + :a), LPAD(820000 + :n, 17, '0'), 'DEPOSITO BLOQUEADO',
                    300 + MOD(:n * 29, 400), '*', 'NÃO', :ag, :conta);
          INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)
            VALUES (:d, '0' || (201 + :a), LPAD(830000 + :n, 17, '0'), 'Desbloqueio de depósito em din',
                    200 + MOD(:n * 31, 300), 'C', 'NÃO', :ag, :conta);
        END
        IF (MOD(:n, 5) = 0) THEN
          INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)
            VALUES (:d, '0001', LPAD(840000 + :n, 17, '0'), 'Visanet-Função Crédito',
                    980 + MOD(:n * 17, 200), 'C', 'NÃO', :ag, :conta);
        IF (MOD(:n, 4) = 1) THEN
          INSERT INTO EXTRATOS (DATA, AGO, DOCUMENTO, HISTORICO, VALOR, SITUACAO, LOCALIZADO, AG, CONTA)
            VALUES (:d, '0000', LPAD(850000 + :n, 17, '0'), 'Cobrança', 410 + MOD(:n * 13, 150), 'C', 'NÃO', :ag, :conta);
      END
      d = d + 1;
    END
    a = a + 1;
  END
END^
SET TERM ; ^
COMMIT;

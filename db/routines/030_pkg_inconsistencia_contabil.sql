-- Package PKG_INCONSISTENCIA_CONTABIL: keeps the inconsistencies of a failed online accounting
-- posting. The posting routines leave this session's problems in contabilizacao_pendente; both
-- views show the current session's rows only.

CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

-- Records this session's pending posting problems as inconsistencies.
CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  INSERT INTO olven_fis.inconsistencia_contabilizacao (codigo_empresa, data, chave, especie, documento, descricao_erro)
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM olven_fis.contabilizacao_pendente;
END $$;

-- Clears this session's pending posting problems.
CREATE OR REPLACE FUNCTION pkg_inconsistencia_contabil.zera_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  DELETE FROM olven_fis.contabilizacao_pendente;
END $$;

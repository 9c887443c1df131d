-- Ledger accounts.
CREATE SCHEMA IF NOT EXISTS pkg_conta_contabil;

-- The number of accounts whose parent is p_codigo_conta_contabil: 0 for an account of the last
-- level (and for an unknown one), non-zero when it has sub-accounts.
CREATE OR REPLACE FUNCTION pkg_conta_contabil.possui_filhos(p_codigo_conta_contabil numeric)
RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_filhos numeric;
BEGIN
  SELECT count(*) INTO v_filhos
    FROM olven_fis.conta_contabil c
   WHERE c.codigo_conta_pai = p_codigo_conta_contabil;
  RETURN v_filhos;
END $$;

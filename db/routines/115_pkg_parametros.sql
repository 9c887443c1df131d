-- Package PKG_PARAMETROS: codes the production parameters build.

CREATE SCHEMA IF NOT EXISTS pkg_parametros;

-- Traceability code printed on an item's labels: the establishment's inspection number (SIF) in
-- four digits, the slaughter date as day, month and two-digit year, and the slaughter lot
-- right-padded with 'Ø' to four characters (a longer lot is kept whole, never cut, so two lots
-- never share a code). Null without SIF or slaughter date; a SIF that is no whole number of at
-- most four digits is refused. The company is part of the call and reserved for codes that
-- differ by company; every company uses this shape today.
CREATE OR REPLACE FUNCTION pkg_parametros.formata_cod_rastreabilidade(
  p_codigo_empresa numeric, p_sif varchar, p_data_abate timestamp, p_numero_lote varchar)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_sif  text := btrim(p_sif);
  v_lote text := coalesce(btrim(p_numero_lote), '');
BEGIN
  IF v_sif IS NULL OR v_sif = '' OR p_data_abate IS NULL THEN
    RETURN NULL;
  END IF;
  IF v_sif !~ '^[0-9]{1,4}$' THEN
    PERFORM pkg_erro.raise_error('RASTREABILIDADE_SIF_INVALIDO',
      format('SIF "%s" inválido para o código de rastreabilidade: informe até quatro dígitos.', v_sif));
  END IF;
  RETURN lpad(v_sif, 4, '0') || to_char(p_data_abate, 'DDMMYY')
         || CASE WHEN length(v_lote) >= 4 THEN v_lote ELSE rpad(v_lote, 4, 'Ø') END;
END $$;

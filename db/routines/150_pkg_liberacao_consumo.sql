-- The release's sanitary certificate and the company's daily theoretical consumption.
CREATE SCHEMA IF NOT EXISTS pkg_tabela_pcp;
CREATE SCHEMA IF NOT EXISTS pkg_ficha_tecnica;

-- Copies the sanitary certificate of each reception into NUMERO_CERTIFICADO of the order's raw
-- materials taken from that reception as a whole (not traced item by item). Raw materials
-- without a reception, traced ones and those already holding the certificate stay as they are.
-- Refuses an unknown order. The caller commits.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.atualizar_certificado_recepcao(p_id_tabela_pcp numeric)
RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = p_id_tabela_pcp) THEN
    PERFORM pkg_erro.raise_error('CERTIFICADO_ORDEM_INEXISTENTE',
      format('Ordem de Produção %s não encontrada.', coalesce(p_id_tabela_pcp::text, '(nula)')));
  END IF;
  UPDATE olven_pcp.ordem_producao o
     SET numero_certificado = r.certificado_sanitario
    FROM olven_ven.recepcao_produto r
   WHERE o.id_tabela_pcp = p_id_tabela_pcp
     AND o.id_recepcao_produto = r.id_recepcao_produto
     AND o.id_recepcao_item_rastreado IS NULL
     AND o.numero_certificado IS DISTINCT FROM r.certificado_sanitario;
END $$;

-- Recomputes the theoretical consumption of the technical-sheet inputs of the company's orders
-- scheduled on the day of p_data_base that are neither closed nor cancelled, order by order as
-- calc_ficha_tecnica_consumido does (manual inputs and users' choices stay). Refuses a missing
-- company or day. The caller commits.
CREATE OR REPLACE FUNCTION pkg_ficha_tecnica.consumo_teorico(p_codigo_empresa numeric, p_data_base timestamp)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_id numeric;
BEGIN
  IF p_codigo_empresa IS NULL OR p_data_base IS NULL THEN
    PERFORM pkg_erro.raise_error('CONSUMO_TEORICO_PARAMETROS',
      'Informe a empresa e a data base para gerar o Consumo Teórico.');
  END IF;
  FOR v_id IN
    SELECT t.id_tabela_pcp
      FROM olven_pcp.tabela_pcp t
     WHERE t.codigo_empresa = p_codigo_empresa
       AND t.data_programacao >= date_trunc('day', p_data_base)
       AND t.data_programacao < date_trunc('day', p_data_base) + interval '1 day'
       AND t.situacao <> 'X'
       AND t.data_fechamento IS NULL
     ORDER BY t.id_tabela_pcp
  LOOP
    PERFORM pkg_tabela_pcp.calc_ficha_tecnica_consumido(v_id, 0);
  END LOOP;
END $$;

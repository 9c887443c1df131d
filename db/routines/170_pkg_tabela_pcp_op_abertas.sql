-- The orders that keep an order's exit from starting: the other orders of the same line
-- scheduled on an earlier day that were released and are still open (neither ended, closed nor
-- cancelled). The list's exit box refuses to start while this text is not empty.
CREATE SCHEMA IF NOT EXISTS pkg_tabela_pcp;

-- Their ids ascending, joined by ", "; at most 20, then "..."; '' when there is none. Refuses an
-- unknown order. Reads only (the line's orders by its (line, date) index).
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.op_abertas(p_id_tabela_pcp numeric, p_id_linha_producao numeric)
RETURNS varchar
LANGUAGE plpgsql STABLE AS $$
DECLARE
  v_data   timestamp(0);
  v_ids    numeric[];
  v_texto  varchar;
BEGIN
  SELECT t.data_programacao INTO v_data
    FROM olven_pcp.tabela_pcp t
   WHERE t.id_tabela_pcp = p_id_tabela_pcp;
  IF NOT FOUND THEN
    PERFORM pkg_erro.raise_error('OP_ABERTAS_ORDEM_INEXISTENTE',
      format('Ordem de Produção %s não encontrada.', coalesce(p_id_tabela_pcp::text, '(nula)')));
  END IF;
  IF v_data IS NULL THEN
    RETURN '';
  END IF;
  -- The line's earlier orders come from the (line, date) index first: ordered by id alone, the
  -- planner would walk every order of the table by its key.
  WITH anteriores AS MATERIALIZED (
    SELECT t.id_tabela_pcp
      FROM olven_pcp.tabela_pcp t
     WHERE t.id_linha_producao = p_id_linha_producao
       AND t.data_programacao < date_trunc('day', v_data)
       AND t.id_tabela_pcp <> p_id_tabela_pcp
       AND coalesce(t.liberado, 0) <> 0
       AND t.data_encerramento IS NULL
       AND t.data_fechamento IS NULL
       AND t.situacao IS DISTINCT FROM 'X')
  SELECT array_agg(x.id_tabela_pcp ORDER BY x.id_tabela_pcp) INTO v_ids
    FROM (SELECT a.id_tabela_pcp FROM anteriores a ORDER BY a.id_tabela_pcp LIMIT 21) x;
  IF v_ids IS NULL THEN
    RETURN '';
  END IF;
  v_texto := array_to_string(v_ids[1:20], ', ');
  IF cardinality(v_ids) > 20 THEN
    v_texto := v_texto || ', ...';
  END IF;
  RETURN v_texto;
END $$;

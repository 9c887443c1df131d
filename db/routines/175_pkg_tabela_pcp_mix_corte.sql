-- Package PKG_TABELA_PCP: an order's items and raw materials from its mixes of cuts.
--
-- An order on a line that uses the mix of cuts says how much of each registered mix it is to
-- produce (olven_pcp.item_tabela_pcp_mix); each mix's composition (olven_pcp.mix_corte_item) names
-- per unit of mix the products to make (TIPO I) and the raw materials to consume (TIPO M).

-- What an order's mixes ask for of one kind (I items, M raw materials), per product: the summed
-- quantity, and the lot, origin, slaughter date and process of the product's mix row with the
-- highest key. A plain query the calling statement takes in: no table of its own to create per call.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.produtos_mix(p_id_tabela_pcp numeric, p_tipo varchar)
RETURNS TABLE (tipo varchar, sequencial_produto numeric, quantidade numeric, id_parametro_lote numeric,
               id_procedencia numeric, data_abate timestamp(0), id_processo numeric)
LANGUAGE sql STABLE AS $$
  SELECT c.tipo::varchar, c.sequencial_produto,
         round(sum(greatest(coalesce(m.quantidade_programada, 0), 0) * c.fator), 3),
         (array_agg(m.id_parametro_lote ORDER BY m.id_item_tabela_pcp_mix DESC))[1],
         (array_agg(m.id_procedencia ORDER BY m.id_item_tabela_pcp_mix DESC))[1],
         (array_agg(m.data_abate ORDER BY m.id_item_tabela_pcp_mix DESC))[1],
         (array_agg(c.id_processo ORDER BY m.id_item_tabela_pcp_mix DESC))[1]
    FROM olven_pcp.item_tabela_pcp_mix m
    JOIN olven_pcp.mix_corte_item c ON c.id_mix_corte = m.id_mix_corte
   WHERE m.id_tabela_pcp = p_id_tabela_pcp AND c.tipo = p_tipo
   GROUP BY c.tipo, c.sequencial_produto
$$;

-- Rebuilds the items (item_tabela_pcp.gerado_mix_corte 1) and the non-leftover raw-material rows
-- (ordem_producao.gerada_mix_corte 1) this routine generated for the order. Per product and kind:
-- QUANTIDADE = the sum over the order's mix rows of QUANTIDADE_PROGRAMADA x FATOR (a mix row of 0
-- or less counts 0); lot, origin and slaughter date of the product's mix row with the highest key.
-- The generated row of a product gets only those (plus the quantity); a product without one gets a
-- new row with the defaults of a new item or raw material and the composition's process. Generated
-- rows no mix asks for any more are deleted unless production hangs from them (items: entry lots,
-- printed internal labels; raw materials: weighings, slaughter lots): those keep quantity 0. Rows
-- users entered and leftovers are never touched. The order's inputs are rebuilt afterwards.
-- Refuses an unknown order, an order on a line without the mix of cuts, and an order that is
-- ended, closed, cancelled or released.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.atualizar_produtos_mix(p_id_tabela_pcp numeric)
RETURNS void
LANGUAGE plpgsql SET jit = off AS $$
DECLARE
  v_ordem       olven_pcp.tabela_pcp;
  v_linha       olven_pcp.linha_producao;
  v_certificado varchar;
  v_usuario     varchar(30) := btrim(session_user::text);
BEGIN
  SELECT t.* INTO v_ordem FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = p_id_tabela_pcp FOR NO KEY UPDATE;
  IF NOT FOUND THEN
    PERFORM pkg_erro.raise_error('MIX_CORTE_ORDEM_INEXISTENTE',
      format('Ordem de Produção %s não encontrada.', coalesce(p_id_tabela_pcp::text, '(nula)')));
  END IF;
  SELECT l.* INTO v_linha FROM olven_pcp.linha_producao l WHERE l.id_linha_producao = v_ordem.id_linha_producao;
  IF coalesce(v_linha.utiliza_mix_corte, 0) <> 1 THEN
    PERFORM pkg_erro.raise_error('MIX_CORTE_LINHA_SEM_MIX',
      format('A Linha de Produção da Ordem de Produção %s não utiliza Mix de Corte.', p_id_tabela_pcp));
  END IF;
  IF v_ordem.situacao = 'X' THEN
    PERFORM pkg_erro.raise_error('MIX_CORTE_ORDEM_CANCELADA',
      format('A Ordem de Produção %s está cancelada: os produtos do Mix de Corte não podem ser atualizados.', p_id_tabela_pcp));
  END IF;
  IF v_ordem.data_fechamento IS NOT NULL THEN
    PERFORM pkg_erro.raise_error('MIX_CORTE_ORDEM_FECHADA',
      format('A Ordem de Produção %s está fechada: os produtos do Mix de Corte não podem ser atualizados.', p_id_tabela_pcp));
  END IF;
  IF v_ordem.data_encerramento IS NOT NULL THEN
    PERFORM pkg_erro.raise_error('MIX_CORTE_ORDEM_ENCERRADA',
      format('A Ordem de Produção %s está encerrada: os produtos do Mix de Corte não podem ser atualizados.', p_id_tabela_pcp));
  END IF;
  IF coalesce(v_ordem.liberado, 0) = 1 THEN
    PERFORM pkg_erro.raise_error('MIX_CORTE_ORDEM_LIBERADA',
      format('A Ordem de Produção %s está liberada: os produtos do Mix de Corte não podem ser atualizados.', p_id_tabela_pcp));
  END IF;
  SELECT r.certificado_sanitario INTO v_certificado
    FROM olven_ven.recepcao_produto r WHERE r.id_recepcao_produto = v_ordem.id_recepcao_produto;

  -- Items.
  WITH existentes AS (
    SELECT i.id_item_tabela_pcp, i.sequencial_produto,
           row_number() OVER (PARTITION BY i.sequencial_produto ORDER BY i.id_item_tabela_pcp) AS posicao
      FROM olven_pcp.item_tabela_pcp i
     WHERE i.id_tabela_pcp = p_id_tabela_pcp AND i.gerado_mix_corte = 1
  ), derivados AS MATERIALIZED (
    SELECT d.* FROM pkg_tabela_pcp.produtos_mix(p_id_tabela_pcp, 'I') d
  ), atualizados AS (
    UPDATE olven_pcp.item_tabela_pcp i
       SET quantidade_produzir = d.quantidade, id_parametro_lote = d.id_parametro_lote, data_abate = d.data_abate
      FROM existentes x
      JOIN derivados d ON d.sequencial_produto = x.sequencial_produto
     WHERE i.id_item_tabela_pcp = x.id_item_tabela_pcp
       AND x.posicao = 1
       AND (i.quantidade_produzir, i.id_parametro_lote, i.data_abate)
           IS DISTINCT FROM (d.quantidade, d.id_parametro_lote, d.data_abate)
  ), novos AS (
    INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, situacao,
      sequencial_produto, quantidade_produzir, id_parametro_lote, data_abate, id_processo,
      limite_minimo_peso, limite_maximo_peso, percentual_variacao_embalagem, pallet_distinto, tolerancia,
      percentual_desossa, imprimir_data_abate_reprocesso, gera_consumo_auto_op_destino, imprime_etiqueta_pallet,
      enderecar_automaticamente, unidade_produzida_pallet, tipo_unidade_medida, formato_data_etiqueta,
      imprime_validade, imprime_data_producao, imprime_rastreabilidade, qtd_minima_pecas, qtd_maxima_pecas,
      prioridade_producao, data_producao, turno1, turno2, turno3, turno4, gerado_mix_corte)
    SELECT nextval('olven_pcp.sq_item_tabela_pcp'), p_id_tabela_pcp, v_ordem.codigo_empresa, 'A',
           d.sequencial_produto, d.quantidade, d.id_parametro_lote, d.data_abate, d.id_processo,
           0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 'C', 'P', 'DD/MM/YYYY', 1, 1, 1,
           CASE WHEN v_linha.informar_qtde_pecas <> 0 THEN 0 ELSE 1 END,
           CASE WHEN v_linha.informar_qtde_pecas <> 0 THEN 999999999 ELSE 1 END,
           coalesce((SELECT max(o.prioridade_producao) FROM olven_pcp.item_tabela_pcp o
                      WHERE o.id_tabela_pcp = p_id_tabela_pcp AND o.sequencial_produto = d.sequencial_produto), 0) + 1,
           CASE WHEN v_linha.data_producao_igual_program = 1 THEN v_ordem.data_programacao END,
           CASE WHEN v_ordem.turno1 = 1 THEN 1 ELSE 0 END, CASE WHEN v_ordem.turno2 = 1 THEN 1 ELSE 0 END,
           CASE WHEN v_ordem.turno3 = 1 THEN 1 ELSE 0 END, CASE WHEN v_ordem.turno4 = 1 THEN 1 ELSE 0 END, 1
      FROM derivados d
     WHERE NOT EXISTS (SELECT 1 FROM existentes x WHERE x.sequencial_produto = d.sequencial_produto)
     ORDER BY d.sequencial_produto
  ), obsoletos AS (
    SELECT x.id_item_tabela_pcp,
           EXISTS (SELECT 1 FROM olven_pcp.lote_entrada e WHERE e.id_item_tabela_pcp = x.id_item_tabela_pcp)
             OR EXISTS (SELECT 1 FROM olven_pcp.impressao_etiqueta_interna e WHERE e.id_item_tabela_pcp = x.id_item_tabela_pcp)
             AS preservar
      FROM existentes x
     WHERE x.posicao > 1
        OR NOT EXISTS (SELECT 1 FROM derivados d WHERE d.sequencial_produto = x.sequencial_produto)
  ), zerados AS (
    UPDATE olven_pcp.item_tabela_pcp i
       SET quantidade_produzir = 0
      FROM obsoletos o
     WHERE i.id_item_tabela_pcp = o.id_item_tabela_pcp
       AND o.preservar
       AND i.quantidade_produzir IS DISTINCT FROM 0
  )
  DELETE FROM olven_pcp.item_tabela_pcp i
   USING obsoletos o
   WHERE i.id_item_tabela_pcp = o.id_item_tabela_pcp
     AND NOT o.preservar;

  -- Raw materials (leftovers stay the user's).
  WITH existentes AS (
    SELECT m.id_ordem_producao, m.sequencial_produto,
           row_number() OVER (PARTITION BY m.sequencial_produto ORDER BY m.id_ordem_producao) AS posicao
      FROM olven_pcp.ordem_producao m
     WHERE m.id_tabela_pcp = p_id_tabela_pcp AND m.gerada_mix_corte = 1 AND coalesce(m.sobra, 0) = 0
  ), derivados AS MATERIALIZED (
    SELECT d.* FROM pkg_tabela_pcp.produtos_mix(p_id_tabela_pcp, 'M') d
  ), atualizados AS (
    UPDATE olven_pcp.ordem_producao m
       SET quantidade = d.quantidade, id_parametro_lote = d.id_parametro_lote, id_procedencia = d.id_procedencia,
           data_abate = d.data_abate
      FROM existentes x
      JOIN derivados d ON d.sequencial_produto = x.sequencial_produto
     WHERE m.id_ordem_producao = x.id_ordem_producao
       AND x.posicao = 1
       AND (m.quantidade, m.id_parametro_lote, m.id_procedencia, m.data_abate)
           IS DISTINCT FROM (d.quantidade, d.id_parametro_lote, d.id_procedencia, d.data_abate)
  ), novos AS (
    INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, data, situacao, usuario,
      sobra, ignora_pesagem_conferencia, ignora_leitura_etiqueta, turno1, turno2, turno3, turno4,
      id_recepcao_produto, numero_certificado, sequencial_produto, quantidade, id_parametro_lote, id_procedencia,
      data_abate, id_processo, gerada_mix_corte)
    SELECT nextval('olven_pcp.sq_ordem_producao'), p_id_tabela_pcp, v_ordem.codigo_empresa, v_ordem.data_programacao,
           'P', v_usuario, 0, 0,
           CASE WHEN v_ordem.origem = 'T' AND v_ordem.operacao = 'R' THEN 1 ELSE 0 END,
           CASE WHEN v_ordem.turno1 = 1 THEN 1 ELSE 0 END, CASE WHEN v_ordem.turno2 = 1 THEN 1 ELSE 0 END,
           CASE WHEN v_ordem.turno3 = 1 THEN 1 ELSE 0 END, CASE WHEN v_ordem.turno4 = 1 THEN 1 ELSE 0 END,
           v_ordem.id_recepcao_produto, v_certificado, d.sequencial_produto, d.quantidade, d.id_parametro_lote,
           d.id_procedencia, d.data_abate, d.id_processo, 1
      FROM derivados d
     WHERE NOT EXISTS (SELECT 1 FROM existentes x WHERE x.sequencial_produto = d.sequencial_produto)
     ORDER BY d.sequencial_produto
  ), obsoletos AS (
    SELECT x.id_ordem_producao,
           EXISTS (SELECT 1 FROM olven_pec.pesagem_desossa w WHERE w.id_ordem_producao = x.id_ordem_producao)
             OR EXISTS (SELECT 1 FROM olven_pcp.ordem_producao_lote l WHERE l.id_ordem_producao = x.id_ordem_producao)
             AS preservar
      FROM existentes x
     WHERE x.posicao > 1
        OR NOT EXISTS (SELECT 1 FROM derivados d WHERE d.sequencial_produto = x.sequencial_produto)
  ), zerados AS (
    UPDATE olven_pcp.ordem_producao m
       SET quantidade = 0
      FROM obsoletos o
     WHERE m.id_ordem_producao = o.id_ordem_producao
       AND o.preservar
       AND m.quantidade IS DISTINCT FROM 0
  )
  DELETE FROM olven_pcp.ordem_producao m
   USING obsoletos o
   WHERE m.id_ordem_producao = o.id_ordem_producao
     AND NOT o.preservar;

  PERFORM pkg_tabela_pcp.calc_ficha_tecnica_consumido(p_id_tabela_pcp);
END $$;

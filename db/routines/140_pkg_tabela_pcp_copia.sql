-- Package PKG_TABELA_PCP: copying production orders into new orders of a line.
--
-- copiar_ordem_producao copies one order, or (order 0) every order of this session's key 11 of
-- olven.clausula_in in ascending id order, p_quantidade times each, all in the caller's
-- transaction: a failure anywhere leaves nothing copied. Statements run per copied order and
-- table, never per row.
--
-- Which products a copy leaves out is one rule, shared with the copy screen's questions:
--   produtos_repetidos_copia   products that more than one item of the same order makes;
--   produtos_inelegiveis_copia products of a production order (origem P) not eligible for a
--                              copy (produto_copiavel); applied to single-order copies only.

CREATE SCHEMA IF NOT EXISTS pkg_tabela_pcp;

-- Whether a product may be copied into an order with that sales order and family: a finished
-- product (material P) of a product line of production origin (P, M, E, I, T), an item of the
-- sales order when there is one, and, when the installation ties products to yield families
-- (config_olven.utiliza_rendimento 1), in a group of a family, the order's family when it has
-- one unless the product belongs to several families.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.produto_copiavel(p_id_ordem_venda numeric, p_id_familia numeric,
                                                           p_sequencial_produto numeric)
RETURNS boolean
LANGUAGE sql STABLE AS $$
  SELECT EXISTS (
    SELECT 1
      FROM olven_ven.produto p
      JOIN olven_mat.material m ON m.codigo_material = p.codigo_material AND m.tipo_material = 'P'
      JOIN olven_ven.linha l ON l.sequencial_linha = p.sequencial_linha AND l.origem IN ('P', 'M', 'E', 'I', 'T')
      LEFT JOIN olven_pcp.grupo g ON g.id_grupo = p.id_grupo
     WHERE p.sequencial_produto = p_sequencial_produto
       AND (p_id_ordem_venda IS NULL
            OR EXISTS (SELECT 1 FROM olven_ven.ordem_venda_item v
                        WHERE v.id_ordem_venda = p_id_ordem_venda AND v.sequencial_produto = p.sequencial_produto))
       AND (coalesce((SELECT c.utiliza_rendimento FROM olven.config_olven c LIMIT 1), 0) <> 1
            OR (g.id_familia IS NOT NULL
                AND (p_id_familia IS NULL OR g.id_familia = p_id_familia OR p.pertence_varias_familias = 1))))
$$;

-- Products made by more than one item of the same order: of the order given, or (0) of each
-- order in this session's key 11.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.produtos_repetidos_copia(p_id_tabela_pcp numeric)
RETURNS TABLE (id_tabela_pcp numeric, sequencial_produto numeric, codigo_produto varchar, descricao varchar)
LANGUAGE sql STABLE AS $$
  SELECT i.id_tabela_pcp, p.sequencial_produto, p.codigo_produto, p.descricao
    FROM olven_pcp.item_tabela_pcp i
    JOIN olven_ven.produto p ON p.sequencial_produto = i.sequencial_produto
   WHERE i.id_tabela_pcp IN (SELECT p_id_tabela_pcp WHERE coalesce(p_id_tabela_pcp, 0) <> 0
                             UNION ALL
                             SELECT c.numero FROM olven.clausula_in c
                              WHERE c.chave = 11 AND coalesce(p_id_tabela_pcp, 0) = 0)
   GROUP BY i.id_tabela_pcp, p.sequencial_produto, p.codigo_produto, p.descricao
  HAVING count(*) > 1
$$;

-- Products of a production order (origem P) that a copy of it leaves out as not eligible;
-- nothing for orders of other origins.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.produtos_inelegiveis_copia(p_id_tabela_pcp numeric)
RETURNS TABLE (sequencial_produto numeric, codigo_produto varchar, descricao varchar)
LANGUAGE sql STABLE AS $$
  SELECT DISTINCT p.sequencial_produto, p.codigo_produto, p.descricao
    FROM olven_pcp.tabela_pcp t
    JOIN olven_pcp.item_tabela_pcp i ON i.id_tabela_pcp = t.id_tabela_pcp
    JOIN olven_ven.produto p ON p.sequencial_produto = i.sequencial_produto
   WHERE t.id_tabela_pcp = p_id_tabela_pcp
     AND t.origem = 'P'
     AND NOT pkg_tabela_pcp.produto_copiavel(t.id_ordem_venda, t.id_familia, i.sequencial_produto)
$$;

-- Copies orders into new orders of the line p_id_linha_producao (see the top of this file).
-- Each copy:
--   order: new key; description, operation, justification, family, quantity, sales order,
--     lot-on-labels flag, shifts, outside firm and automatic finishing of the origin; the line
--     with its company, origin (P for deboning lines, else the line's process type) and joint
--     production; situation A, the line's greatest priority + 1, the schedule date given, opened
--     now; no end, closing, consumption finalization, release, active weighing, reception or
--     mother order;
--   items: all but the products left out (above), situation A, the dates given (null stays
--     null), the traceability code rebuilt from the item's SIF and the slaughter date given
--     (none without both), nothing produced;
--   raw materials (p_copiar_materia_prima 1): every row, leftovers too, with its terminals and
--     allowed origins, the slaughter date given, DATA the schedule date, the session user;
--     without slaughter lots, weighings, reception or traced item;
--   inputs: the automatic ones rebuilt from the technical sheets; the manual ones of the order
--     and of copied products with their planned consumption only; the mixes of cuts, with the
--     slaughter date given.
-- Refused: a quantity below 1, a line that does not exist, is inactive or that the session user
-- may not work with, an empty key 11, an order that does not exist.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.copiar_ordem_producao(
  p_id_ordem_producao numeric, p_data_producao timestamp, p_data_abate timestamp, p_data_programacao timestamp,
  p_id_linha_producao numeric, p_data_etiqueta timestamp, p_copiar_materia_prima numeric, p_quantidade numeric)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_usuario   varchar(30) := btrim(session_user);
  v_linha     olven_pcp.linha_producao%ROWTYPE;
  v_origens   numeric[];
  v_faltando  numeric;
  v_origem    olven_pcp.tabela_pcp%ROWTYPE;
  v_excluidos numeric[];
  v_nova      numeric;
BEGIN
  IF p_quantidade IS NULL OR p_quantidade < 1 OR p_quantidade <> trunc(p_quantidade) THEN
    PERFORM pkg_erro.raise_error('COPIA_QUANTIDADE_INVALIDA',
      format('Quantidade de cópias inválida (%s): informe um número inteiro a partir de 1.',
             coalesce(p_quantidade::text, 'nula')));
  END IF;

  SELECT l.* INTO v_linha
    FROM olven_pcp.linha_producao l
   WHERE l.id_linha_producao = p_id_linha_producao
     AND l.ativa = 1
     AND EXISTS (SELECT 1 FROM olven_pcp.usuario_linha_producao u
                  WHERE u.id_linha_producao = l.id_linha_producao AND u.usuario = v_usuario);
  IF NOT FOUND THEN
    PERFORM pkg_erro.raise_error('COPIA_LINHA_INVALIDA',
      format('Linha de Produção %s não existe, está desativada ou não é permitida ao usuário.',
             coalesce(p_id_linha_producao::text, '(nula)')));
  END IF;

  IF coalesce(p_id_ordem_producao, 0) = 0 THEN
    SELECT array_agg(DISTINCT c.numero ORDER BY c.numero) INTO v_origens
      FROM olven.clausula_in c
     WHERE c.chave = 11 AND c.numero IS NOT NULL;
    IF v_origens IS NULL THEN
      PERFORM pkg_erro.raise_error('COPIA_SEM_ORDENS', 'Nenhuma Ordem de Produção foi selecionada para a cópia.');
    END IF;
  ELSE
    v_origens := ARRAY[p_id_ordem_producao];
  END IF;

  SELECT o.id INTO v_faltando
    FROM unnest(v_origens) AS o(id)
   WHERE NOT EXISTS (SELECT 1 FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = o.id)
   ORDER BY o.id
   LIMIT 1;
  IF FOUND THEN
    PERFORM pkg_erro.raise_error('COPIA_ORDEM_INEXISTENTE',
      format('Ordem de Produção %s não encontrada.', v_faltando));
  END IF;

  FOR v_origem IN SELECT t.* FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = ANY (v_origens) ORDER BY t.id_tabela_pcp
  LOOP
    -- the products this origin's copies leave out
    SELECT coalesce(array_agg(x.sequencial_produto), '{}') INTO v_excluidos
      FROM (SELECT r.sequencial_produto FROM pkg_tabela_pcp.produtos_repetidos_copia(v_origem.id_tabela_pcp) r
            UNION
            SELECT e.sequencial_produto FROM pkg_tabela_pcp.produtos_inelegiveis_copia(v_origem.id_tabela_pcp) e
             WHERE coalesce(p_id_ordem_producao, 0) <> 0) x;

    FOR v_copia IN 1 .. p_quantidade::integer LOOP
      v_nova := nextval('olven_pcp.sq_tabela_pcp');

      INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, prioridade, origem, descricao,
        operacao, justificativa_reprocesso, data_abertura, data_criacao, data_programacao, finaliza_ordem_automatico,
        id_familia, quantidade, id_linha_producao, id_ordem_venda, lote_abate_etiqueta, turno1, turno2, turno3,
        turno4, ativa_entrada, ativa_saida, id_entidade_terceira, liberado, producao_conjunta)
      SELECT v_nova, v_linha.codigo_empresa, 'A',
             (SELECT coalesce(max(t.prioridade), 0) + 1 FROM olven_pcp.tabela_pcp t
               WHERE t.id_linha_producao = v_linha.id_linha_producao),
             CASE WHEN v_linha.tipo_processo = 'D' THEN 'P' ELSE v_linha.tipo_processo END,
             v_origem.descricao, v_origem.operacao, v_origem.justificativa_reprocesso, localtimestamp(0),
             localtimestamp(0), p_data_programacao, v_origem.finaliza_ordem_automatico, v_origem.id_familia,
             v_origem.quantidade, v_linha.id_linha_producao, v_origem.id_ordem_venda, v_origem.lote_abate_etiqueta,
             v_origem.turno1, v_origem.turno2, v_origem.turno3, v_origem.turno4, 0, 0, v_origem.id_entidade_terceira,
             0, v_linha.producao_conjunta;

      INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, codigo_empresa, sequencial_produto,
        situacao, id_parametro_lote, id_idioma, id_layout_exp, id_layout_exp_reprocesso, id_layout_exp_secundario,
        id_layout_etq_interna, id_layout_etq_interna_sec, id_layout_etiqueta_pallet, contra_marca,
        id_ov_contra_marca_item, data_producao, data_abate, data_etiqueta, formato_data_etiqueta, dias_congelamento,
        dias_validade, limite_minimo_peso, limite_maximo_peso, tara_embalagem, percentual_variacao_embalagem,
        tara_ordem_producao, qtd_minima_pecas, qtd_maxima_pecas, quantidade_caixas_pa, quantidade_produzir,
        tipo_unidade_medida, valor_unitario_dolar, especificacao_produto, inicio_producao, tolerancia,
        rastreabilidade, imprime_validade, imprime_data_producao, imprime_rastreabilidade,
        imprimir_data_abate_reprocesso, sexo, id_ordem_venda, percentual_desossa, observacao, sif, registro_rotulo,
        fator_rastreabilidade_desossa, codigo_logistica, prioridade_producao, imprime_etiqueta_pallet,
        quantidade_produzida_pallet, unidade_produzida_pallet, enderecar_automaticamente, id_endereco_almoxarifado,
        id_processo, gera_consumo_auto_op_destino, id_linha_producao_destino, id_processo_destino,
        id_ordem_producao_processo, turno1, turno2, turno3, turno4, pallet_distinto, quantidade_produzida,
        pecas_produzidas, id_turno_producao)
      SELECT nextval('olven_pcp.sq_item_tabela_pcp'), v_nova, v_linha.codigo_empresa, i.sequencial_produto,
             'A', i.id_parametro_lote, i.id_idioma, i.id_layout_exp, i.id_layout_exp_reprocesso,
             i.id_layout_exp_secundario, i.id_layout_etq_interna, i.id_layout_etq_interna_sec,
             i.id_layout_etiqueta_pallet, i.contra_marca, i.id_ov_contra_marca_item, p_data_producao, p_data_abate,
             p_data_etiqueta, i.formato_data_etiqueta, i.dias_congelamento, i.dias_validade, i.limite_minimo_peso,
             i.limite_maximo_peso, i.tara_embalagem, i.percentual_variacao_embalagem, i.tara_ordem_producao,
             i.qtd_minima_pecas, i.qtd_maxima_pecas, i.quantidade_caixas_pa, i.quantidade_produzir,
             i.tipo_unidade_medida, i.valor_unitario_dolar, i.especificacao_produto, NULL, i.tolerancia,
             pkg_parametros.formata_cod_rastreabilidade(v_linha.codigo_empresa, i.sif, p_data_abate, NULL),
             i.imprime_validade, i.imprime_data_producao, i.imprime_rastreabilidade,
             i.imprimir_data_abate_reprocesso, i.sexo, i.id_ordem_venda, i.percentual_desossa, i.observacao, i.sif,
             i.registro_rotulo, i.fator_rastreabilidade_desossa, i.codigo_logistica, i.prioridade_producao,
             i.imprime_etiqueta_pallet, NULL, NULL, i.enderecar_automaticamente, i.id_endereco_almoxarifado,
             i.id_processo, i.gera_consumo_auto_op_destino, i.id_linha_producao_destino, i.id_processo_destino,
             NULL, i.turno1, i.turno2, i.turno3, i.turno4, i.pallet_distinto, NULL, NULL, i.id_turno_producao
        FROM olven_pcp.item_tabela_pcp i
       WHERE i.id_tabela_pcp = v_origem.id_tabela_pcp
         AND i.sequencial_produto <> ALL (v_excluidos)
       ORDER BY i.id_item_tabela_pcp;

      IF p_copiar_materia_prima = 1 THEN
        -- the rows with their new keys, then their terminals and allowed origins
        WITH mapa AS MATERIALIZED (
          SELECT m.id_ordem_producao AS antigo, nextval('olven_pcp.sq_ordem_producao') AS novo
            FROM (SELECT o.id_ordem_producao FROM olven_pcp.ordem_producao o
                   WHERE o.id_tabela_pcp = v_origem.id_tabela_pcp ORDER BY o.id_ordem_producao) m
        ), linhas AS (
          INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_tabela_pcp, codigo_empresa, id_procedencia,
            quantidade, placa, data, situacao, usuario, observacao, numero_certificado, data_abate, sif,
            id_recepcao_produto, id_lote_abate, id_linha_producao_abate, sequencial_produto, sobra,
            ignora_pesagem_conferencia, ignora_leitura_etiqueta, id_parametro_lote, id_processo,
            codigo_unidade_medida, turno1, turno2, turno3, turno4, id_recepcao_item_rastreado, gerada_ficha_tecnica)
          SELECT k.novo, v_nova, v_linha.codigo_empresa, o.id_procedencia, o.quantidade, o.placa, p_data_programacao,
                 o.situacao, v_usuario, o.observacao,
                 CASE WHEN o.id_recepcao_produto IS NULL THEN o.numero_certificado END,
                 p_data_abate, o.sif, NULL, NULL, o.id_linha_producao_abate, o.sequencial_produto, o.sobra,
                 o.ignora_pesagem_conferencia, o.ignora_leitura_etiqueta, o.id_parametro_lote, o.id_processo,
                 o.codigo_unidade_medida, o.turno1, o.turno2, o.turno3, o.turno4, NULL, o.gerada_ficha_tecnica
            FROM mapa k
            JOIN olven_pcp.ordem_producao o ON o.id_ordem_producao = k.antigo
           ORDER BY k.novo
          RETURNING id_ordem_producao
        ), terminais AS (
          INSERT INTO olven_pcp.ordem_producao_terminal (id_ordem_producao_terminal, id_ordem_producao,
            id_parametro_balanca)
          SELECT nextval('olven_pcp.sq_ordem_producao_terminal'), k.novo, t.id_parametro_balanca
            FROM mapa k
            JOIN olven_pcp.ordem_producao_terminal t ON t.id_ordem_producao = k.antigo
           WHERE k.novo IN (SELECT l.id_ordem_producao FROM linhas l)
           ORDER BY t.id_ordem_producao_terminal
        )
        INSERT INTO olven_pcp.ordem_producao_procedencia (id_ordem_producao_procedencia, id_ordem_producao,
          id_destino_abate)
        SELECT nextval('olven_pcp.sq_ordem_producao_procedencia'), k.novo, d.id_destino_abate
          FROM mapa k
          JOIN olven_pcp.ordem_producao_procedencia d ON d.id_ordem_producao = k.antigo
         WHERE k.novo IN (SELECT l.id_ordem_producao FROM linhas l)
         ORDER BY d.id_ordem_producao_procedencia;
      END IF;

      INSERT INTO olven_pcp.item_tabela_pcp_mix (id_item_tabela_pcp_mix, id_tabela_pcp, id_mix_corte, id_procedencia,
        id_parametro_lote, data_abate, quantidade_programada)
      SELECT nextval('olven_pcp.sq_item_tabela_pcp_mix'), v_nova, x.id_mix_corte, x.id_procedencia,
             x.id_parametro_lote, p_data_abate, x.quantidade_programada
        FROM olven_pcp.item_tabela_pcp_mix x
       WHERE x.id_tabela_pcp = v_origem.id_tabela_pcp
       ORDER BY x.id_item_tabela_pcp_mix;

      -- manual inputs of the order and of the products copied: planned consumption only
      INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
        codigo_material, codigo_unidade_medida, descartar, requisicao, consumo_previsto, consumo_teorico,
        consumo_real, codigo_almoxarifado, codigo_conta_contabil, codigo_objeto_custo, origem, especie, usuario,
        data_criacao, permite_alteracao, id_tabela_pcp_encerramento, insumo_rastreado)
      SELECT nextval('olven_pcp.sq_item_tabela_pcp_insumo'), v_nova, n.sequencial_produto, n.codigo_material,
             n.codigo_unidade_medida, n.descartar, n.requisicao, n.consumo_previsto, NULL, NULL,
             n.codigo_almoxarifado, n.codigo_conta_contabil, n.codigo_objeto_custo, 'M', n.especie, v_usuario,
             localtimestamp(0), n.permite_alteracao, NULL, n.insumo_rastreado
        FROM olven_pcp.item_tabela_pcp_insumo n
       WHERE n.id_tabela_pcp = v_origem.id_tabela_pcp
         AND n.origem = 'M'
         AND (n.sequencial_produto IS NULL
              OR n.sequencial_produto IN (SELECT i.sequencial_produto FROM olven_pcp.item_tabela_pcp i
                                           WHERE i.id_tabela_pcp = v_nova))
       ORDER BY n.id_item_tabela_pcp_insumo;

      PERFORM pkg_tabela_pcp.calc_ficha_tecnica_consumido(v_nova);
    END LOOP;
  END LOOP;
END $$;

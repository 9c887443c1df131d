-- Package PKG_TABELA_PCP, technical-sheet routines: an order's inputs (olven_pcp.item_tabela_pcp_insumo)
-- and raw materials (olven_pcp.ordem_producao) computed from the technical sheets of its items, and
-- the ledger account of an input. db/README.md describes the rules; in short:
--
--   sheet of an item      the sheet its sales order (the item's own, else the order's) gives the
--                         product (olven_ven.ordem_venda_item.id_ficha_tecnica), else the product's
--                         own (olven_ven.produto.id_ficha_tecnica);
--   explosion             from the sheet's top lines: a group (G) leads to its children with factor
--                         1, a component (C) opens its sheet's top lines, a material (M) is a leaf;
--                         per unit of the item's product = the product along the path of each line's
--                         QUANTIDADE / the FATOR of the line's sheet. A sheet that comes back through
--                         its own components is refused;
--   bases of an item      in the sheet's unit: planned = QUANTIDADE_PRODUZIR; produced = the summed
--                         weight of its produced, not cancelled entry lots on a KG sheet, else their
--                         count, or QUANTIDADE_PRODUZIDA for products moved by hand. Box quantities
--                         (box items, label counts, hand-moved boxes) take the sheet's CX conversion,
--                         unless the sheet itself is per CX.
--
-- Every routine works set-based on the whole order (no statement per item), locks the order's row
-- while it works and leaves the commit to the caller. The routines that run the walks and the
-- rebuilds switch JIT compilation off: the planner overestimates the recursive walk by orders of
-- magnitude, and compiling its few hundred rows cost ten times the statement itself.

CREATE SCHEMA IF NOT EXISTS pkg_tabela_pcp;

---------------------------------------------------------------------------------------------
-- Refusals raised from inside a query (each returns only by raising)
---------------------------------------------------------------------------------------------

-- A sheet reached again through its own components.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.recusa_ficha_ciclica(p_id_ficha_tecnica numeric, p_id_ficha_tecnica_origem numeric)
RETURNS boolean
LANGUAGE plpgsql AS $$
DECLARE
  v_ficha  text;
  v_origem text;
BEGIN
  SELECT concat(f.id_ficha_tecnica, ' - ', f.descricao) INTO v_ficha
    FROM olven_pcp.ficha_tecnica f WHERE f.id_ficha_tecnica = p_id_ficha_tecnica;
  SELECT concat(f.id_ficha_tecnica, ' - ', f.descricao) INTO v_origem
    FROM olven_pcp.ficha_tecnica f WHERE f.id_ficha_tecnica = p_id_ficha_tecnica_origem;
  PERFORM pkg_erro.raise_error('FICHA_TECNICA_CICLICA',
    format('A Ficha Técnica %s é componente de si mesma (pelo componente da Ficha Técnica %s). Por favor verifique.',
           v_ficha, v_origem));
  RETURN false;
END $$;

-- A box item whose sheet (not per CX) has no CX conversion.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.recusa_sem_caixa(p_id_ficha_tecnica numeric, p_sequencial_produto numeric)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
  v_ficha   text;
  v_produto text;
BEGIN
  SELECT concat(f.id_ficha_tecnica, ' - ', f.descricao) INTO v_ficha
    FROM olven_pcp.ficha_tecnica f WHERE f.id_ficha_tecnica = p_id_ficha_tecnica;
  SELECT concat(p.codigo_produto, ' - ', p.descricao) INTO v_produto
    FROM olven_ven.produto p WHERE p.sequencial_produto = p_sequencial_produto;
  PERFORM pkg_erro.raise_error('FICHA_TECNICA_SEM_CAIXA',
    format('A Ficha Técnica %s do produto %s não possui a conversão da unidade CX, necessária para itens em caixas. Por favor verifique.',
           v_ficha, v_produto));
  RETURN NULL;
END $$;

-- A raw material of a sheet that no product is made of.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.recusa_material_sem_produto(p_codigo_material numeric, p_id_ficha_tecnica numeric)
RETURNS numeric
LANGUAGE plpgsql AS $$
DECLARE
  v_material text;
  v_ficha    text;
BEGIN
  SELECT concat(m.codigo_material, ' - ', m.nome) INTO v_material
    FROM olven_mat.material m WHERE m.codigo_material = p_codigo_material;
  SELECT concat(f.id_ficha_tecnica, ' - ', f.descricao) INTO v_ficha
    FROM olven_pcp.ficha_tecnica f WHERE f.id_ficha_tecnica = p_id_ficha_tecnica;
  PERFORM pkg_erro.raise_error('FICHA_TECNICA_MATERIAL_SEM_PRODUTO',
    format('A matéria-prima %s da Ficha Técnica %s não está vinculada a nenhum produto. Por favor verifique.',
           coalesce(v_material, p_codigo_material::text), v_ficha));
  RETURN NULL;
END $$;

-- New raw materials need an origin and none can be found.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.recusa_sem_procedencia(p_id_tabela_pcp numeric)
RETURNS numeric
LANGUAGE plpgsql AS $$
BEGIN
  PERFORM pkg_erro.raise_error('FICHA_TECNICA_SEM_PROCEDENCIA',
    format('Não foi possível gerar as Matérias-Primas da Ordem de Produção %s: nenhuma matéria-prima da ordem tem '
           'Procedência e não há Procedência cadastrada com custo médio ponderado (CMP).', p_id_tabela_pcp));
  RETURN NULL;
END $$;

---------------------------------------------------------------------------------------------
-- The sheets of an order's items and their explosion
---------------------------------------------------------------------------------------------

-- Each item of the order with the technical sheet it is made by (null: none): the sheet its
-- sales order gives the product, else the product's own. Ids that name no sheet count as none.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.ficha_tecnica_itens(p_id_tabela_pcp numeric)
RETURNS TABLE (id_item_tabela_pcp numeric, sequencial_produto numeric, id_ficha_tecnica numeric)
LANGUAGE sql STABLE AS $$
  SELECT i.id_item_tabela_pcp, i.sequencial_produto, coalesce(ov.id_ficha_tecnica, pf.id_ficha_tecnica)
    FROM olven_pcp.item_tabela_pcp i
    JOIN olven_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id_tabela_pcp
    JOIN olven_ven.produto p ON p.sequencial_produto = i.sequencial_produto
    LEFT JOIN olven_pcp.ficha_tecnica pf ON pf.id_ficha_tecnica = p.id_ficha_tecnica
    LEFT JOIN LATERAL (
      SELECT f.id_ficha_tecnica
        FROM olven_ven.ordem_venda_item v
        JOIN olven_pcp.ficha_tecnica f ON f.id_ficha_tecnica = v.id_ficha_tecnica
       WHERE v.id_ordem_venda = coalesce(i.id_ordem_venda, t.id_ordem_venda)
         AND v.sequencial_produto = i.sequencial_produto
       ORDER BY v.id_ordem_venda_item
       LIMIT 1
    ) ov ON true
   WHERE i.id_tabela_pcp = p_id_tabela_pcp
$$;

-- Codes of the order's item products that have no technical sheet, in code order: what the raw
-- materials and inputs tabs list before regenerating (Q_VerificaFichaTecnica):
--   select codigo_produto from pkg_tabela_pcp.produtos_sem_ficha_tecnica(:id_tabela_pcp)
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.produtos_sem_ficha_tecnica(p_id_tabela_pcp numeric)
RETURNS TABLE (codigo_produto varchar)
LANGUAGE sql STABLE AS $$
  SELECT DISTINCT p.codigo_produto
    FROM pkg_tabela_pcp.ficha_tecnica_itens(p_id_tabela_pcp) x
    JOIN olven_ven.produto p ON p.sequencial_produto = x.sequencial_produto
   WHERE x.id_ficha_tecnica IS NULL
   ORDER BY p.codigo_produto
$$;

-- The materials one unit of each sheet's product takes: one row per material line reached from
-- the sheet's top lines (groups lead to their children, components open their sheet), with the
-- quantity per unit along the path and the line's own attributes. ORDEM sorts the rows as the
-- sheet lists them (sequence, then line, level by level). Refuses a sheet that is reached again
-- through its components, naming it.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.explosao_ficha_tecnica(p_fichas numeric[])
RETURNS TABLE (id_ficha_tecnica numeric, id_ficha_tecnica_item numeric, codigo_material numeric, especie varchar,
               quantidade_unitaria numeric, codigo_unidade_medida varchar, id_processo numeric, requisicao numeric,
               permite_alteracao numeric, ordem numeric[])
LANGUAGE plpgsql STABLE SET jit = off AS $$
#variable_conflict use_column
BEGIN
  RETURN QUERY
  WITH RECURSIVE caminho AS (
    SELECT f.id_ficha_tecnica AS raiz, fi.id_ficha_tecnica_item AS item, fi.tipo::varchar AS tipo,
           fi.id_ficha_tecnica AS ficha, fi.id_ficha_tecnica_componente AS componente, fi.codigo_material AS material,
           fi.especie::varchar AS especie, fi.codigo_unidade_medida::varchar AS unidade, fi.id_processo AS processo,
           fi.requisicao::numeric AS requisicao, fi.permite_alteracao::numeric AS permite_alteracao,
           CASE WHEN fi.tipo = 'G' THEN 1::numeric ELSE coalesce(fi.quantidade, 0)::numeric / f.fator END AS fator,
           ARRAY[f.id_ficha_tecnica] AS fichas,
           ARRAY[coalesce(fi.sequencia, 0)::numeric, fi.id_ficha_tecnica_item] AS ordem,
           coalesce(fi.tipo = 'C' AND fi.id_ficha_tecnica_componente = f.id_ficha_tecnica, false) AS ciclo
      FROM olven_pcp.ficha_tecnica f
      JOIN olven_pcp.ficha_tecnica_item fi ON fi.id_ficha_tecnica = f.id_ficha_tecnica AND fi.id_ficha_tecnica_item_pai IS NULL
     WHERE f.id_ficha_tecnica = ANY (p_fichas)
    UNION ALL
    SELECT w.raiz, c.id_ficha_tecnica_item, c.tipo::varchar, c.id_ficha_tecnica, c.id_ficha_tecnica_componente,
           c.codigo_material, c.especie::varchar, c.codigo_unidade_medida::varchar, c.id_processo, c.requisicao::numeric,
           c.permite_alteracao::numeric,
           w.fator * CASE WHEN c.tipo = 'G' THEN 1::numeric ELSE coalesce(c.quantidade, 0)::numeric / c.fator_ficha END,
           c.fichas,
           w.ordem || ARRAY[coalesce(c.sequencia, 0)::numeric, c.id_ficha_tecnica_item],
           coalesce(c.tipo = 'C' AND c.id_ficha_tecnica_componente = ANY (c.fichas), false)
      FROM caminho w
      CROSS JOIN LATERAL (
        SELECT g.*, w.fichas AS fichas, gf.fator AS fator_ficha
          FROM olven_pcp.ficha_tecnica_item g
          JOIN olven_pcp.ficha_tecnica gf ON gf.id_ficha_tecnica = g.id_ficha_tecnica
         WHERE w.tipo = 'G' AND g.id_ficha_tecnica_item_pai = w.item
        UNION ALL
        SELECT s.*, w.fichas || w.componente, sf.fator
          FROM olven_pcp.ficha_tecnica sf
          JOIN olven_pcp.ficha_tecnica_item s ON s.id_ficha_tecnica = sf.id_ficha_tecnica AND s.id_ficha_tecnica_item_pai IS NULL
         WHERE w.tipo = 'C' AND NOT w.ciclo AND sf.id_ficha_tecnica = w.componente
      ) c
  )
  SELECT w.raiz, w.item, w.material, w.especie, w.fator, w.unidade, w.processo, w.requisicao, w.permite_alteracao, w.ordem
    FROM caminho w
   WHERE CASE WHEN w.ciclo THEN pkg_tabela_pcp.recusa_ficha_ciclica(w.componente, w.ficha)
              ELSE w.tipo = 'M' AND w.material IS NOT NULL END;
END $$;

-- The bases of each of the order's items that has a sheet, in the sheet's unit: planned
-- (QUANTIDADE_PRODUZIR) and produced. With p_janela only the entry lots produced on the days after
-- p_desde's day up to p_ate's day count (a null limit is open), and a hand-moved quantity, having
-- no date, counts 0. Refuses a box item whose sheet lacks the CX conversion.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.bases_itens(p_id_tabela_pcp numeric, p_janela boolean,
                                                      p_desde timestamp, p_ate timestamp)
RETURNS TABLE (id_item_tabela_pcp numeric, sequencial_produto numeric, id_ficha_tecnica numeric, previsto numeric,
               produzido numeric)
LANGUAGE plpgsql STABLE SET jit = off AS $$
#variable_conflict use_column
BEGIN
  RETURN QUERY
  -- The items' sheets once each (a flattened subquery would repeat the sheet lookups per use).
  WITH x AS MATERIALIZED (
    SELECT * FROM pkg_tabela_pcp.ficha_tecnica_itens(p_id_tabela_pcp)
  )
  SELECT x.id_item_tabela_pcp, x.sequencial_produto, x.id_ficha_tecnica,
         coalesce(i.quantidade_produzir, 0) * cx.fator,
         CASE WHEN p.movimentacao_producao = 'M' THEN
                CASE WHEN p_janela THEN 0 ELSE coalesce(i.quantidade_produzida, 0) * cx.fator END
              WHEN f.codigo_unidade_medida = 'KG' THEN l.peso
              ELSE l.etiquetas * cx.fator END
    FROM x
    JOIN olven_pcp.item_tabela_pcp i ON i.id_item_tabela_pcp = x.id_item_tabela_pcp
    JOIN olven_ven.produto p ON p.sequencial_produto = x.sequencial_produto
    JOIN olven_pcp.ficha_tecnica f ON f.id_ficha_tecnica = x.id_ficha_tecnica
    CROSS JOIN LATERAL (
      SELECT CASE WHEN i.tipo_unidade_medida <> 'U' OR f.codigo_unidade_medida = 'CX' THEN 1::numeric
                  ELSE coalesce((SELECT u.fator FROM olven_pcp.ficha_tecnica_unidade u
                                  WHERE u.id_ficha_tecnica = f.id_ficha_tecnica AND u.codigo_unidade_medida = 'CX'),
                                pkg_tabela_pcp.recusa_sem_caixa(f.id_ficha_tecnica, x.sequencial_produto)) END AS fator) cx
    CROSS JOIN LATERAL (
      SELECT count(*)::numeric AS etiquetas, coalesce(sum(e.peso), 0)::numeric AS peso
        FROM olven_pcp.lote_entrada e
       WHERE e.id_item_tabela_pcp = x.id_item_tabela_pcp
         AND e.producao = 1 AND e.cancelado = 0
         AND (NOT p_janela
              OR ((p_desde IS NULL OR e.data_producao >= date_trunc('day', p_desde) + interval '1 day')
                  AND (p_ate IS NULL OR e.data_producao < date_trunc('day', p_ate) + interval '1 day')))) l;
END $$;

-- What the order's items consume from their sheets, one row per product and material: planned and
-- theoretical consumption (bases times the quantity per unit, summed, 6 decimals) and, from the
-- first sheet line of that material (items in key order, lines in sheet order), its species,
-- requisition and change permission and unit. Window as in bases_itens.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.consumo_ficha_tecnica(p_id_tabela_pcp numeric, p_janela boolean,
                                                                p_desde timestamp, p_ate timestamp)
RETURNS TABLE (sequencial_produto numeric, codigo_material numeric, consumo_previsto numeric, consumo_teorico numeric,
               especie varchar, requisicao numeric, permite_alteracao numeric, codigo_unidade_medida varchar)
LANGUAGE plpgsql STABLE SET jit = off AS $$
#variable_conflict use_column
BEGIN
  RETURN QUERY
  -- The items of one product made by one sheet consume alike: their bases are summed first and
  -- the group stands for its lowest item key, so the sheet's lines meet each group once instead
  -- of each item (the sums are exact, so the totals come out the same).
  WITH b AS MATERIALIZED (
    SELECT b.sequencial_produto, b.id_ficha_tecnica, min(b.id_item_tabela_pcp) AS id_item_tabela_pcp,
           sum(b.previsto) AS previsto, sum(b.produzido) AS produzido
      FROM pkg_tabela_pcp.bases_itens(p_id_tabela_pcp, p_janela, p_desde, p_ate) b
     GROUP BY b.sequencial_produto, b.id_ficha_tecnica
  ), e AS MATERIALIZED (
    SELECT * FROM pkg_tabela_pcp.explosao_ficha_tecnica(ARRAY(SELECT DISTINCT b.id_ficha_tecnica FROM b))
  ), j AS MATERIALIZED (
    SELECT b.id_item_tabela_pcp, b.sequencial_produto, b.previsto, b.produzido, e.codigo_material, e.quantidade_unitaria,
           e.especie, e.requisicao, e.permite_alteracao, e.codigo_unidade_medida, e.ordem
      FROM b
      JOIN e ON e.id_ficha_tecnica = b.id_ficha_tecnica
  )
  SELECT s.sequencial_produto, s.codigo_material, s.consumo_previsto, s.consumo_teorico,
         f.especie, f.requisicao, f.permite_alteracao, f.codigo_unidade_medida
    FROM (SELECT j.sequencial_produto, j.codigo_material,
                 round(sum(j.previsto * j.quantidade_unitaria), 6) AS consumo_previsto,
                 round(sum(j.produzido * j.quantidade_unitaria), 6) AS consumo_teorico
            FROM j
           GROUP BY j.sequencial_produto, j.codigo_material) s
    JOIN (SELECT DISTINCT ON (j.sequencial_produto, j.codigo_material) j.*
            FROM j
           ORDER BY j.sequencial_produto, j.codigo_material, j.id_item_tabela_pcp, j.ordem) f
      ON f.sequencial_produto = s.sequencial_produto AND f.codigo_material = s.codigo_material;
END $$;

---------------------------------------------------------------------------------------------
-- Ledger account of an input
---------------------------------------------------------------------------------------------

-- The account an input's consumption goes to (olven_pcp.conta_contabil_insumo): among the rows of
-- the company that cover the material (its own or every material) and the cost object (its own or
-- every one), the most specific: material and cost object, material, cost object, the company's
-- own row. 0 when none covers it.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.conta_contabil_insumo(p_codigo_material numeric, p_codigo_objeto_custo numeric,
                                                                p_codigo_empresa numeric)
RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT coalesce(
    (SELECT c.codigo_conta_contabil
       FROM olven_pcp.conta_contabil_insumo c
      WHERE c.codigo_empresa = p_codigo_empresa
        AND (c.codigo_material IS NULL OR c.codigo_material = p_codigo_material)
        AND (c.codigo_objeto_custo IS NULL OR c.codigo_objeto_custo = p_codigo_objeto_custo)
      ORDER BY c.codigo_material IS NULL, c.codigo_objeto_custo IS NULL
      LIMIT 1), 0)
$$;

---------------------------------------------------------------------------------------------
-- Inputs
---------------------------------------------------------------------------------------------

-- The order a computation works on, locked against other computations and changes of its
-- stage. Refuses an unknown order and the end-of-production call (p_encerrando 1) of an order
-- whose production has not ended.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.ordem_para_calculo(p_id_tabela_pcp numeric, p_encerrando numeric)
RETURNS olven_pcp.tabela_pcp
LANGUAGE plpgsql AS $$
DECLARE
  v_ordem olven_pcp.tabela_pcp;
BEGIN
  SELECT t.* INTO v_ordem FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = p_id_tabela_pcp FOR NO KEY UPDATE;
  IF NOT FOUND THEN
    PERFORM pkg_erro.raise_error('FICHA_TECNICA_ORDEM_INEXISTENTE',
      format('Ordem de Produção %s não encontrada.', coalesce(p_id_tabela_pcp::text, '(nula)')));
  END IF;
  IF coalesce(p_encerrando, 0) <> 0 AND v_ordem.data_encerramento IS NULL THEN
    PERFORM pkg_erro.raise_error('FICHA_TECNICA_ORDEM_NAO_ENCERRADA',
      format('A Ordem de Produção %s não está encerrada: os insumos do encerramento da produção não podem ser calculados.',
             p_id_tabela_pcp));
  END IF;
  RETURN v_ordem;
END $$;

-- Rebuilds the order's automatic inputs (ORIGEM A) bound to the closing record p_id_encerramento
-- (null: those bound to none) from what the items consume, one row per product and material:
--   p_janela  the record's share of production: entry lots of its window (p_desde, p_ate], no
--             planned consumption;
--   p_resto   what the order's earlier records do not hold yet: the order's whole consumption less
--             the sums of its records with a lower key, never below 0.
-- An existing row of a product and material gets only its two computed columns (the first of
-- several such rows; the others count as no longer derived); a new one is inserted with the sheet
-- line's attributes, the line's input warehouse (else the material's), cost object and consumption
-- account (else conta_contabil_insumo). Rows no longer derived are deleted, unless they hold real
-- consumption or traced entries: those keep everything but get both computed columns 0. A derived
-- pair whose two consumptions are 0 is not derived. Manual rows are never touched.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.recalcula_insumos(p_ordem olven_pcp.tabela_pcp, p_id_encerramento numeric,
                                                            p_janela boolean, p_desde timestamp, p_ate timestamp,
                                                            p_resto boolean)
RETURNS void
LANGUAGE plpgsql SET jit = off AS $$
DECLARE
  v_linha   olven_pcp.linha_producao;
  v_usuario varchar(30) := btrim(session_user::text);
BEGIN
  SELECT l.* INTO v_linha FROM olven_pcp.linha_producao l WHERE l.id_linha_producao = p_ordem.id_linha_producao;

  WITH calc AS (
    SELECT c.sequencial_produto, c.codigo_material, c.especie, c.requisicao, c.permite_alteracao,
           c.codigo_unidade_medida,
           CASE WHEN p_janela THEN 0 ELSE greatest(c.consumo_previsto - coalesce(a.previsto, 0), 0) END AS consumo_previsto,
           greatest(c.consumo_teorico - coalesce(a.teorico, 0), 0) AS consumo_teorico
      FROM pkg_tabela_pcp.consumo_ficha_tecnica(p_ordem.id_tabela_pcp, p_janela, p_desde, p_ate) c
      LEFT JOIN (
        SELECT n.sequencial_produto, n.codigo_material, sum(n.consumo_previsto) AS previsto,
               sum(n.consumo_teorico) AS teorico
          FROM olven_pcp.item_tabela_pcp_insumo n
         WHERE p_resto
           AND n.id_tabela_pcp = p_ordem.id_tabela_pcp
           AND n.origem = 'A'
           AND n.id_tabela_pcp_encerramento < p_id_encerramento
         GROUP BY n.sequencial_produto, n.codigo_material
      ) a ON a.sequencial_produto = c.sequencial_produto AND a.codigo_material = c.codigo_material
  ), derivados AS (
    SELECT * FROM calc WHERE consumo_previsto <> 0 OR consumo_teorico <> 0
  ), existentes AS (
    SELECT n.id_item_tabela_pcp_insumo, n.sequencial_produto, n.codigo_material, n.consumo_real, n.consumo_previsto,
           n.consumo_teorico,
           row_number() OVER (PARTITION BY n.sequencial_produto, n.codigo_material
                              ORDER BY n.id_item_tabela_pcp_insumo) AS posicao
      FROM olven_pcp.item_tabela_pcp_insumo n
     WHERE n.id_tabela_pcp = p_ordem.id_tabela_pcp
       AND n.origem = 'A'
       AND n.id_tabela_pcp_encerramento IS NOT DISTINCT FROM p_id_encerramento
  ), contas AS MATERIALIZED (
    -- the account of the new rows' materials, once per material, when the line has none of its own
    SELECT x.codigo_material,
           nullif(pkg_tabela_pcp.conta_contabil_insumo(x.codigo_material, v_linha.codigo_objeto_custo,
                                                       coalesce(v_linha.codigo_empresa, p_ordem.codigo_empresa)), 0) AS conta
      FROM (SELECT DISTINCT d.codigo_material FROM derivados d
             WHERE NOT EXISTS (SELECT 1 FROM existentes x
                                WHERE x.sequencial_produto = d.sequencial_produto AND x.codigo_material = d.codigo_material)) x
     WHERE coalesce(v_linha.codigo_conta_contabil_consumo, 0) = 0
  ), atualizados AS (
    UPDATE olven_pcp.item_tabela_pcp_insumo n
       SET consumo_previsto = d.consumo_previsto, consumo_teorico = d.consumo_teorico
      FROM existentes x
      JOIN derivados d ON d.sequencial_produto = x.sequencial_produto AND d.codigo_material = x.codigo_material
     WHERE n.id_item_tabela_pcp_insumo = x.id_item_tabela_pcp_insumo
       AND x.posicao = 1
       AND (x.consumo_previsto IS DISTINCT FROM d.consumo_previsto OR x.consumo_teorico IS DISTINCT FROM d.consumo_teorico)
  ), novos AS (
    INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto,
      codigo_material, codigo_unidade_medida, descartar, requisicao, consumo_previsto, consumo_teorico, consumo_real,
      codigo_almoxarifado, codigo_conta_contabil, codigo_objeto_custo, origem, especie, usuario, data_criacao,
      permite_alteracao, id_tabela_pcp_encerramento, insumo_rastreado)
    SELECT nextval('olven_pcp.sq_item_tabela_pcp_insumo'), p_ordem.id_tabela_pcp, d.sequencial_produto,
           d.codigo_material, coalesce(d.codigo_unidade_medida, m.codigo_unidade_medida), 0, coalesce(d.requisicao, 1),
           d.consumo_previsto, d.consumo_teorico, NULL,
           coalesce(v_linha.codigo_almoxarifado_insumo, m.codigo_almoxarifado),
           coalesce(nullif(v_linha.codigo_conta_contabil_consumo, 0), k.conta),
           v_linha.codigo_objeto_custo, 'A', d.especie, v_usuario, localtimestamp(0), coalesce(d.permite_alteracao, 0),
           p_id_encerramento, 0
      FROM derivados d
      JOIN olven_mat.material m ON m.codigo_material = d.codigo_material
      LEFT JOIN contas k ON k.codigo_material = d.codigo_material
     WHERE NOT EXISTS (SELECT 1 FROM existentes x
                        WHERE x.sequencial_produto = d.sequencial_produto AND x.codigo_material = d.codigo_material)
     ORDER BY d.sequencial_produto, d.codigo_material
  ), obsoletos AS (
    SELECT x.id_item_tabela_pcp_insumo, x.consumo_previsto, x.consumo_teorico,
           x.consumo_real IS NOT NULL
             OR EXISTS (SELECT 1 FROM olven_pcp.entrada_insumos_rastreados r
                         WHERE r.id_item_tabela_pcp_insumo = x.id_item_tabela_pcp_insumo) AS preservar
      FROM existentes x
     WHERE x.posicao > 1
        OR NOT EXISTS (SELECT 1 FROM derivados d
                        WHERE d.sequencial_produto = x.sequencial_produto AND d.codigo_material = x.codigo_material)
  ), zerados AS (
    UPDATE olven_pcp.item_tabela_pcp_insumo n
       SET consumo_previsto = 0, consumo_teorico = 0
      FROM obsoletos o
     WHERE n.id_item_tabela_pcp_insumo = o.id_item_tabela_pcp_insumo
       AND o.preservar
       AND (o.consumo_previsto IS DISTINCT FROM 0 OR o.consumo_teorico IS DISTINCT FROM 0)
  )
  DELETE FROM olven_pcp.item_tabela_pcp_insumo n
   USING obsoletos o
   WHERE n.id_item_tabela_pcp_insumo = o.id_item_tabela_pcp_insumo
     AND NOT o.preservar;
END $$;

-- Rebuilds the order's automatic inputs that no closing record holds. p_encerrando 1 marks the
-- call at the end of production and requires the order to be ended. An order that is closed or
-- whose consumption is finalized keeps its inputs as they are.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.calc_ficha_tecnica_consumido(p_id_tabela_pcp numeric, p_encerrando numeric DEFAULT 0)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_ordem olven_pcp.tabela_pcp;
BEGIN
  v_ordem := pkg_tabela_pcp.ordem_para_calculo(p_id_tabela_pcp, p_encerrando);
  IF v_ordem.data_fechamento IS NOT NULL OR v_ordem.data_finalizacao_consumo IS NOT NULL THEN
    RETURN;
  END IF;
  PERFORM pkg_tabela_pcp.recalcula_insumos(v_ordem, NULL, false, NULL, NULL, false);
END $$;

-- Rebuilds the automatic inputs of one closing record of the order, then binds the order's manual
-- inputs that no record holds yet to it:
--   type F (production finished): the order's whole planned and theoretical consumption less what
--     its earlier records hold, so that the records add up to the order;
--   any other type (in elaboration): the entry lots produced after the day of the order's
--     previous record up to the day of this one, no planned consumption.
-- Refuses an unknown order, a record of another order (or none) and the end-of-production call
-- (p_encerrando 1) before the order is ended. A closed or consumption-finalized order or record
-- keeps its inputs as they are.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.calc_ficha_tecnica_consum_parc(p_id_tabela_pcp numeric, p_encerrando numeric,
                                                                         p_id_tabela_pcp_encerramento numeric)
RETURNS void
LANGUAGE plpgsql AS $$
DECLARE
  v_ordem    olven_pcp.tabela_pcp;
  v_registro olven_pcp.tabela_pcp_encerramento;
  v_anterior timestamp;
BEGIN
  v_ordem := pkg_tabela_pcp.ordem_para_calculo(p_id_tabela_pcp, p_encerrando);
  SELECT e.* INTO v_registro
    FROM olven_pcp.tabela_pcp_encerramento e
   WHERE e.id_tabela_pcp_encerramento = p_id_tabela_pcp_encerramento
     FOR NO KEY UPDATE;
  IF NOT FOUND THEN
    PERFORM pkg_erro.raise_error('FICHA_TECNICA_ENCERRAMENTO_INEXISTENTE',
      format('Encerramento %s da Ordem de Produção %s não encontrado.',
             coalesce(p_id_tabela_pcp_encerramento::text, '(nulo)'), p_id_tabela_pcp));
  END IF;
  IF v_registro.id_tabela_pcp <> p_id_tabela_pcp THEN
    PERFORM pkg_erro.raise_error('FICHA_TECNICA_ENCERRAMENTO_OUTRA_ORDEM',
      format('O encerramento %s é da Ordem de Produção %s, não da Ordem de Produção %s.',
             p_id_tabela_pcp_encerramento, v_registro.id_tabela_pcp, p_id_tabela_pcp));
  END IF;
  IF v_ordem.data_fechamento IS NOT NULL OR v_ordem.data_finalizacao_consumo IS NOT NULL
     OR v_registro.data_fechamento IS NOT NULL OR v_registro.data_finalizacao_consumo IS NOT NULL THEN
    RETURN;
  END IF;

  IF v_registro.tipo_encerramento = 'F' THEN
    PERFORM pkg_tabela_pcp.recalcula_insumos(v_ordem, p_id_tabela_pcp_encerramento, false, NULL, NULL, true);
  ELSE
    SELECT e.data_encerramento INTO v_anterior
      FROM olven_pcp.tabela_pcp_encerramento e
     WHERE e.id_tabela_pcp = p_id_tabela_pcp
       AND e.id_tabela_pcp_encerramento < p_id_tabela_pcp_encerramento
     ORDER BY e.id_tabela_pcp_encerramento DESC
     LIMIT 1;
    PERFORM pkg_tabela_pcp.recalcula_insumos(v_ordem, p_id_tabela_pcp_encerramento, true, v_anterior,
                                             v_registro.data_encerramento, false);
  END IF;

  UPDATE olven_pcp.item_tabela_pcp_insumo n
     SET id_tabela_pcp_encerramento = p_id_tabela_pcp_encerramento
   WHERE n.id_tabela_pcp = p_id_tabela_pcp
     AND n.origem = 'M'
     AND n.id_tabela_pcp_encerramento IS NULL;
END $$;

---------------------------------------------------------------------------------------------
-- Raw materials
---------------------------------------------------------------------------------------------

-- Rebuilds the raw-material rows this routine generated (ORDEM_PRODUCAO.GERADA_FICHA_TECNICA 1)
-- from the raw-material lines (species M) of the items' sheets: one row per product made of such
-- a material (the product with the lowest key when several are), QUANTIDADE = the items' planned
-- bases times the quantity per unit. The generated row of a product gets only its QUANTIDADE; a
-- product without one gets a new row with the defaults of a new raw material: the order's company,
-- schedule date, shifts, reception and its certificate; situation P, not a leftover; the SIF of
-- the line's company; on lines with production stages the process of the sheet line; the unit of
-- the product when the line keeps units; the origin of the order's first raw material that has
-- one, else the first origin valued at weighted average cost (CMP). A product the user entered
-- as a raw material is left to the user: no generated row for it. Generated rows no longer
-- derived are deleted, unless weighings or slaughter lots hang on them (they get QUANTIDADE 0).
-- Refuses an unknown or closed order, an order on a line that uses the mix of cuts, and a sheet
-- raw material that no product is made of.
CREATE OR REPLACE FUNCTION pkg_tabela_pcp.calc_ficha_tecnica_mat_prima(p_id_tabela_pcp numeric)
RETURNS void
LANGUAGE plpgsql SET jit = off AS $$
DECLARE
  v_ordem       olven_pcp.tabela_pcp;
  v_linha       olven_pcp.linha_producao;
  v_sif         varchar;
  v_procedencia numeric;
  v_certificado varchar;
  v_usuario     varchar(30) := btrim(session_user::text);
BEGIN
  v_ordem := pkg_tabela_pcp.ordem_para_calculo(p_id_tabela_pcp, 0);
  IF v_ordem.data_fechamento IS NOT NULL THEN
    PERFORM pkg_erro.raise_error('FICHA_TECNICA_ORDEM_FECHADA',
      format('A Ordem de Produção %s está fechada: as Matérias-Primas não podem ser atualizadas.', p_id_tabela_pcp));
  END IF;
  SELECT l.* INTO v_linha FROM olven_pcp.linha_producao l WHERE l.id_linha_producao = v_ordem.id_linha_producao;
  IF v_linha.utiliza_mix_corte = 1 THEN
    PERFORM pkg_erro.raise_error('FICHA_TECNICA_MIX_CORTE',
      format('A Linha de Produção %s - %s utiliza Mix de Corte: as Matérias-Primas da Ordem de Produção %s vêm do mix, '
             'não da Ficha Técnica.', v_linha.id_linha_producao, v_linha.descricao, p_id_tabela_pcp));
  END IF;
  SELECT e.sif INTO v_sif FROM olven_fis.empresa e
   WHERE e.codigo_empresa = coalesce(v_linha.codigo_empresa, v_ordem.codigo_empresa);
  SELECT r.certificado_sanitario INTO v_certificado
    FROM olven_ven.recepcao_produto r WHERE r.id_recepcao_produto = v_ordem.id_recepcao_produto;
  SELECT m.id_procedencia INTO v_procedencia
    FROM olven_pcp.ordem_producao m
   WHERE m.id_tabela_pcp = p_id_tabela_pcp AND m.id_procedencia IS NOT NULL
   ORDER BY m.id_ordem_producao
   LIMIT 1;
  IF v_procedencia IS NULL THEN
    SELECT p.id_procedencia INTO v_procedencia
      FROM olven_pcp.procedencia p WHERE p.metodo_custo_mp = 'CMP' ORDER BY p.id_procedencia LIMIT 1;
  END IF;

  WITH b AS MATERIALIZED (
    SELECT * FROM pkg_tabela_pcp.bases_itens(p_id_tabela_pcp, false, NULL, NULL)
  ), e AS MATERIALIZED (
    SELECT * FROM pkg_tabela_pcp.explosao_ficha_tecnica(ARRAY(SELECT DISTINCT b.id_ficha_tecnica FROM b))
     WHERE especie = 'M'
  ), calc AS (
    SELECT pm.sequencial_produto, round(sum(b.previsto * e.quantidade_unitaria), 3) AS quantidade,
           (array_agg(e.id_processo ORDER BY b.id_item_tabela_pcp, e.ordem))[1] AS id_processo
      FROM b
      JOIN e ON e.id_ficha_tecnica = b.id_ficha_tecnica
      CROSS JOIN LATERAL (
        SELECT coalesce((SELECT p.sequencial_produto FROM olven_ven.produto p
                          WHERE p.codigo_material = e.codigo_material
                          ORDER BY p.sequencial_produto LIMIT 1),
                        pkg_tabela_pcp.recusa_material_sem_produto(e.codigo_material, e.id_ficha_tecnica)) AS sequencial_produto
      ) pm
     GROUP BY pm.sequencial_produto
  ), derivados AS (
    SELECT c.* FROM calc c
     WHERE c.quantidade <> 0
       AND NOT EXISTS (SELECT 1 FROM olven_pcp.ordem_producao u
                        WHERE u.id_tabela_pcp = p_id_tabela_pcp AND u.sequencial_produto = c.sequencial_produto
                          AND u.gerada_ficha_tecnica = 0 AND coalesce(u.sobra, 0) = 0)
  ), existentes AS (
    SELECT m.id_ordem_producao, m.sequencial_produto,
           row_number() OVER (PARTITION BY m.sequencial_produto ORDER BY m.id_ordem_producao) AS posicao
      FROM olven_pcp.ordem_producao m
     WHERE m.id_tabela_pcp = p_id_tabela_pcp AND m.gerada_ficha_tecnica = 1
  ), atualizados AS (
    UPDATE olven_pcp.ordem_producao m
       SET quantidade = d.quantidade
      FROM existentes x
      JOIN derivados d ON d.sequencial_produto = x.sequencial_produto
     WHERE m.id_ordem_producao = x.id_ordem_producao
       AND x.posicao = 1
       AND m.quantidade IS DISTINCT FROM d.quantidade
  ), novos AS (
    INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_procedencia, codigo_empresa, quantidade, data, situacao,
      usuario, id_tabela_pcp, numero_certificado, sif, id_recepcao_produto, sequencial_produto, sobra,
      ignora_pesagem_conferencia, ignora_leitura_etiqueta, id_processo, codigo_unidade_medida, turno1, turno2, turno3,
      turno4, gerada_ficha_tecnica)
    SELECT nextval('olven_pcp.sq_ordem_producao'),
           coalesce(v_procedencia, pkg_tabela_pcp.recusa_sem_procedencia(p_id_tabela_pcp)),
           v_ordem.codigo_empresa, d.quantidade, v_ordem.data_programacao, 'P', v_usuario, p_id_tabela_pcp,
           v_certificado, v_sif, v_ordem.id_recepcao_produto, d.sequencial_produto, 0, 0,
           CASE WHEN v_ordem.origem = 'T' AND v_ordem.operacao = 'R' THEN 1 ELSE 0 END,
           CASE WHEN v_linha.possui_etapas_producao = 1 THEN d.id_processo END,
           CASE WHEN v_linha.utiliza_un_medida_insumo_cons = 1 THEN p.codigo_unidade_medida END,
           CASE WHEN v_ordem.turno1 = 1 THEN 1 ELSE 0 END, CASE WHEN v_ordem.turno2 = 1 THEN 1 ELSE 0 END,
           CASE WHEN v_ordem.turno3 = 1 THEN 1 ELSE 0 END, CASE WHEN v_ordem.turno4 = 1 THEN 1 ELSE 0 END, 1
      FROM derivados d
      JOIN olven_ven.produto p ON p.sequencial_produto = d.sequencial_produto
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
END $$;

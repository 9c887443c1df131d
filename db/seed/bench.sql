-- Benchmark plant: the demo plant's shape at scale, for speed measurements. One company (90)
-- with ten lines of every process type, and pcp.bench_orders production orders spread over two
-- years around today (most in the past, closed), each with five items, a raw material (on the
-- lines that take one), two inputs and its start/stop history; the deboning raw materials of the
-- orders that started have their weighings, and one raw material in ten comes from a traced
-- reception (see "Raw materials" below). Nearly half of the items serve a
-- sales order, their own or their order's: four large sales orders are each shared by thousands
-- of items, the rest spread over many small ones (see "Sales orders" below). Every product has a
-- technical sheet with groups and components (see "Technical sheets" below).
-- Everything but the dates is a function of pcp.bench_seed (the dates follow the day of seeding);
-- the statements are set-based. Seeding again replaces the previous benchmark orders.
-- pcp-db seed-bench sets pcp.bench_orders and pcp.bench_seed and runs this in one transaction.

-- Bulk statements over freshly made temporary tables: compiling them (JIT) costs more than it saves.
SET LOCAL jit = off;

-- A deterministic pseudo-random number in [0, 2147483647) for row i, draw k and the seed.
CREATE FUNCTION pg_temp.h(i bigint, k integer, s bigint) RETURNS bigint LANGUAGE sql IMMUTABLE AS
$$ SELECT ((i * 1103515245 + k * 40503 + (s % 1000003) * 2654435761 + k * i * 69069) % 2147483647 + 2147483647) % 2147483647 $$;

CREATE TEMP TABLE bench_cfg ON COMMIT DROP AS
SELECT current_setting('pcp.bench_orders')::integer AS n,
       current_setting('pcp.bench_seed')::bigint AS seed,
       greatest(current_setting('pcp.bench_orders')::integer / 100, 1) AS ovs_linha,
       date_trunc('day', localtimestamp(0))::timestamp(0) AS hoje;

DO $$
BEGIN
  IF (SELECT n FROM bench_cfg) < 1 THEN
    RAISE EXCEPTION 'pcp.bench_orders must be at least 1';
  END IF;
END $$;

---------------------------------------------------------------------------------------------
-- Reference data of the benchmark company (kept between runs)
---------------------------------------------------------------------------------------------
INSERT INTO olven_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, uf, sif, cidade)
VALUES (90, 'Frigorífico Carga de Teste Ltda', 'Carga de Teste', '99.999.999/0001-91', 'MS', '9090', 'Campo Grande')
ON CONFLICT DO NOTHING;
INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES ('PLANEJADOR', 90) ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.parametros (codigo_empresa, finaliza_ordem_automatico, usa_ordem_producao_generica,
  dias_limite_prod_retroativa, percentual_variacao_peso)
VALUES (90, 0, 1, 3, 5) ON CONFLICT DO NOTHING;

INSERT INTO olven_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('KG', 'Quilograma'), ('UN', 'Unidade'),
  ('CX', 'Caixa')
ON CONFLICT DO NOTHING;
INSERT INTO olven_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) VALUES
  (9001, 90, 'Produtos Acabados (carga)'), (9002, 90, 'Insumos (carga)')
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.processo (id_processo, descricao) VALUES (9001, 'PROCESSO DE CARGA')
ON CONFLICT DO NOTHING;

-- Lines: three deboning, one of each other type, two industrialized, one sausage more.
INSERT INTO olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa,
  codigo_almoxarifado_producao, codigo_almoxarifado_insumo, codigo_objeto_custo, pesagem, controlar_insumo,
  utiliza_turno_producao, reabertura_producao)
SELECT 9000 + k, 90, 'CARGA ' || t || ' ' || k, t, 1, 9001, 9002, NULL, CASE WHEN t = 'D' THEN 1 ELSE 0 END, 1,
       CASE WHEN t = 'I' THEN 1 ELSE 0 END, 5
  FROM unnest(ARRAY['D', 'D', 'M', 'T', 'E', 'E', 'I', 'I', 'B', 'D']) WITH ORDINALITY u(t, k)
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, sequencia, id_processo)
SELECT id_linha_producao, id_linha_producao, 1, 9001 FROM olven_pcp.linha_producao WHERE codigo_empresa = 90
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao)
SELECT 'PLANEJADOR', id_linha_producao FROM olven_pcp.linha_producao WHERE codigo_empresa = 90
ON CONFLICT DO NOTHING;

INSERT INTO olven_pcp.familia (id_familia, codigo_empresa, codigo_familia, descricao, tipo_processo, peso_medio, rendimento_total)
VALUES (9001, 90, '901', 'CARGA BOVINOS', 'D', 260, 71), (9002, 90, '902', 'CARGA MIÚDOS', 'M', 18, 95),
       (9003, 90, '903', 'CARGA DIVERSOS', NULL, 1, 100)
ON CONFLICT DO NOTHING;

-- Materials and products: 40 finished products (4 per line), 5 raw materials, 10 inputs.
INSERT INTO olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida)
SELECT 900000 + k, 'PRODUTO DE CARGA ' || k, 'P', 'KG' FROM generate_series(1, 40) k
UNION ALL SELECT 900100 + k, 'MATÉRIA-PRIMA DE CARGA ' || k, 'M', 'KG' FROM generate_series(1, 5) k
UNION ALL SELECT 900200 + k, 'INSUMO DE CARGA ' || k, CASE WHEN k <= 5 THEN 'E' ELSE 'I' END, 'UN' FROM generate_series(1, 10) k
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida,
  codigo_almoxarifado, movimentacao_producao, dias_validade, peso_liquido, peso_bruto)
SELECT 900000 + k, (900000 + k)::text, 'PRODUTO DE CARGA ' || k, 900000 + k, 'KG', 9001,
       CASE WHEN k % 10 = 0 THEN 'M' ELSE 'A' END, 30 + k, 10 + k % 15, 11 + k % 15
  FROM generate_series(1, 40) k
UNION ALL
SELECT 900100 + k, (900100 + k)::text, 'MATÉRIA-PRIMA DE CARGA ' || k, 900100 + k, 'KG', 9001, 'A', 7, 100, 100
  FROM generate_series(1, 5) k
ON CONFLICT DO NOTHING;

-- Technical sheets, per 100 KG of product (a box is 20 KG), for every finished product (90100 + k)
-- and an export variant of each (90200 + k) that the large sales orders give their items. Each
-- holds a group of two packagings, a group of one input, a raw material of its own and two
-- components: the mass (90303: the five raw materials and, as a component inside a component,
-- the seasoning 90301) and the secondary packaging (90302). The inputs' consumption is posted to
-- the company's account (olven_pcp.conta_contabil_insumo); raw materials generated from the sheets
-- take the origin valued at weighted average cost.
INSERT INTO olven_pcp.procedencia (id_procedencia, descricao, metodo_custo_mp) VALUES (9003, 'CUSTO MÉDIO (CARGA)', 'CMP')
ON CONFLICT DO NOTHING;
INSERT INTO olven_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao)
VALUES (900001, 90, '3.1.02', 'CONSUMO DE INSUMOS (CARGA)') ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.conta_contabil_insumo (id_conta_contabil_insumo, codigo_empresa, codigo_conta_contabil)
VALUES (900001, 90, 900001) ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.ficha_tecnica (id_ficha_tecnica, codigo_empresa, descricao, tipo, sequencial_produto, codigo_unidade_medida, fator)
SELECT 90300 + c, 90, d, 'C', NULL, 'KG', f
  FROM (VALUES (1, 'TEMPERO DE CARGA', 10), (2, 'EMBALAGEM SECUNDÁRIA DE CARGA', 1), (3, 'MASSA DE CARGA', 100)) x(c, d, f)
UNION ALL
SELECT 90000 + v * 100 + k, 90, CASE v WHEN 1 THEN 'FICHA ' ELSE 'FICHA EXPORTAÇÃO ' END || 'PRODUTO DE CARGA ' || k, 'P',
       900000 + k, 'KG', 100
  FROM generate_series(1, 40) k CROSS JOIN generate_series(1, 2) v
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.ficha_tecnica_unidade (id_ficha_tecnica, codigo_unidade_medida, fator)
SELECT id_ficha_tecnica, 'CX', 20 FROM olven_pcp.ficha_tecnica WHERE id_ficha_tecnica BETWEEN 90101 AND 90240
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, id_ficha_tecnica_item_pai, tipo, sequencia,
  descricao, id_ficha_tecnica_componente, codigo_material, especie, quantidade, codigo_unidade_medida, id_processo,
  permite_alteracao, requisicao)
VALUES
  -- the seasoning: two inputs per 10 KG
  (9030101, 90301, NULL, 'M', 1, NULL, NULL, 900206, 'I', 0.2, 'UN', NULL, 1, 1),
  (9030102, 90301, NULL, 'M', 2, NULL, NULL, 900207, 'I', 0.1, 'UN', NULL, 1, 1),
  -- the secondary packaging: a film and a label per unit
  (9030201, 90302, NULL, 'M', 1, NULL, NULL, 900204, 'E', 1, 'UN', NULL, 0, 1),
  (9030202, 90302, NULL, 'M', 2, NULL, NULL, 900205, 'E', 1, 'UN', NULL, 0, 1),
  -- the mass: a group of the five raw materials and the seasoning
  (9030301, 90303, NULL, 'G', 1, 'CARNES', NULL, NULL, NULL, NULL, NULL, NULL, 0, 1),
  (9030302, 90303, 9030301, 'M', 1, NULL, NULL, 900101, 'M', 40, 'KG', 9001, 0, 1),
  (9030303, 90303, 9030301, 'M', 2, NULL, NULL, 900102, 'M', 25, 'KG', 9001, 0, 1),
  (9030304, 90303, 9030301, 'M', 3, NULL, NULL, 900103, 'M', 15, 'KG', 9001, 0, 1),
  (9030305, 90303, 9030301, 'M', 4, NULL, NULL, 900104, 'M', 10, 'KG', 9001, 0, 1),
  (9030306, 90303, 9030301, 'M', 5, NULL, NULL, 900105, 'M', 8, 'KG', 9001, 0, 1),
  (9030307, 90303, NULL, 'C', 2, 'TEMPERO', 90301, NULL, NULL, 2, 'KG', NULL, 0, 1)
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, id_ficha_tecnica_item_pai, tipo, sequencia,
  descricao, id_ficha_tecnica_componente, codigo_material, especie, quantidade, codigo_unidade_medida, id_processo,
  permite_alteracao, requisicao)
SELECT f.id_ficha_tecnica * 100 + l.seq, f.id_ficha_tecnica,
       CASE WHEN l.pai IS NOT NULL THEN f.id_ficha_tecnica * 100 + l.pai END, l.tipo, l.seq, l.descricao, l.componente,
       CASE l.material WHEN 0 THEN NULL
                       WHEN 1 THEN 900201 + (f.k + f.v) % 3 WHEN 2 THEN 900202 + (f.k + f.v) % 3
                       WHEN 3 THEN 900208 + f.k % 3 ELSE 900101 + f.k % 5 END,
       l.especie, l.qtd, l.und, CASE WHEN l.tipo = 'M' AND l.especie = 'M' THEN 9001 END, 0, 1
  FROM (SELECT id_ficha_tecnica, id_ficha_tecnica::integer % 100 AS k, id_ficha_tecnica::integer / 100 % 10 AS v
          FROM olven_pcp.ficha_tecnica WHERE id_ficha_tecnica BETWEEN 90101 AND 90240) f
  CROSS JOIN (VALUES
    -- seq, parent seq, type, description, component, material (0 none, 1-2 packagings, 3 input, 4 raw), kind, qty, unit
    (1, NULL, 'G', 'EMBALAGENS', NULL, 0, NULL, NULL, NULL),
    (2, 1, 'M', NULL, NULL, 1, 'E', 5, 'UN'),
    (3, 1, 'M', NULL, NULL, 2, 'E', 0.5, 'UN'),
    (4, NULL, 'C', 'MASSA', 90303, 0, NULL, 95, 'KG'),
    (5, NULL, 'C', 'EMBALAGEM SECUNDÁRIA', 90302, 0, NULL, 5, 'UN'),
    (6, NULL, 'M', NULL, NULL, 4, 'M', 3, 'KG'),
    (7, NULL, 'G', 'INSUMOS', NULL, 0, NULL, NULL, NULL),
    (8, 7, 'M', NULL, NULL, 3, 'I', 0.25, 'UN')
  ) l(seq, pai, tipo, descricao, componente, material, especie, qtd, und)
 ORDER BY 1
ON CONFLICT DO NOTHING;
UPDATE olven_ven.produto SET id_ficha_tecnica = 90100 + (sequencial_produto - 900000)
 WHERE sequencial_produto BETWEEN 900001 AND 900040 AND id_ficha_tecnica IS NULL;
-- Weighing terminals of the deboning raw materials.
INSERT INTO olven_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, nome_alias, utiliza_terminal_desossa) VALUES
  (9001, 90, 'BALANÇA CARGA 1', 1), (9002, 90, 'BALANÇA CARGA 2', 1)
ON CONFLICT DO NOTHING;
-- Origins of the raw materials: the day's own slaughter, and purchases with a reception.
INSERT INTO olven_pcp.procedencia (id_procedencia, descricao, metodo_custo_mp) VALUES
  (9001, 'CARGA ABATE PRÓPRIO', 'AB'), (9002, 'CARGA COMPRA DE TERCEIROS', 'NF')
ON CONFLICT DO NOTHING;

---------------------------------------------------------------------------------------------
-- Previous benchmark orders go. Whatever else hangs from them (closings, production, links
-- made on the screens) is deleted first, with the usual cascades; then the bulk of orders, items,
-- raw materials, inputs and history.
--
-- The benchmark rows are consistent by construction: when seeding as a superuser the per-row
-- foreign-key triggers are skipped for the bulk deletes and inserts, and the references the new
-- rows make are checked set-based at the end instead.
---------------------------------------------------------------------------------------------
DO $$
DECLARE
  f record;
BEGIN
  FOR f IN
    SELECT c.conrelid::regclass AS filho, a.attname AS coluna, c.confrelid::regclass AS pai, pa.attname AS chave
      FROM pg_constraint c
      JOIN pg_attribute a ON a.attrelid = c.conrelid AND a.attnum = c.conkey[1]
      JOIN pg_attribute pa ON pa.attrelid = c.confrelid AND pa.attnum = c.confkey[1]
     WHERE c.contype = 'f' AND cardinality(c.conkey) = 1
       AND c.confrelid IN ('olven_pcp.tabela_pcp'::regclass, 'olven_pcp.item_tabela_pcp'::regclass,
                           'olven_pcp.ordem_producao'::regclass, 'olven_pcp.item_tabela_pcp_insumo'::regclass)
       AND c.conrelid NOT IN ('olven_pcp.tabela_pcp'::regclass, 'olven_pcp.item_tabela_pcp'::regclass,
                              'olven_pcp.ordem_producao'::regclass, 'olven_pcp.item_tabela_pcp_insumo'::regclass,
                              'olven_pcp.historico_horas_tabela_pcp'::regclass)
  LOOP
    EXECUTE format('DELETE FROM %s WHERE %I IN (SELECT %I FROM %s WHERE id_tabela_pcp IN'
                   ' (SELECT id_tabela_pcp FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90))',
                   f.filho, f.coluna, f.chave, f.pai);
  END LOOP;
  -- The benchmark sales orders go with whatever hangs from them (their cascades run here).
  DELETE FROM olven_ven.ordem_venda_item
   WHERE id_ordem_venda IN (SELECT id_ordem_venda FROM olven_ven.ordem_venda WHERE codigo_empresa = 90);
  DELETE FROM olven_ven.ordem_venda WHERE codigo_empresa = 90;
  IF (SELECT rolsuper FROM pg_roles WHERE rolname = current_user) THEN
    SET LOCAL session_replication_role = replica;
  END IF;
END $$;
CREATE TEMP TABLE bench_antigas ON COMMIT DROP AS
  SELECT id_tabela_pcp FROM olven_pcp.tabela_pcp WHERE codigo_empresa = 90;
DELETE FROM olven_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp IN (SELECT id_tabela_pcp FROM bench_antigas);
DELETE FROM olven_pcp.item_tabela_pcp_insumo WHERE id_tabela_pcp IN (SELECT id_tabela_pcp FROM bench_antigas);
DELETE FROM olven_pcp.ordem_producao WHERE id_tabela_pcp IN (SELECT id_tabela_pcp FROM bench_antigas);
DELETE FROM olven_pcp.item_tabela_pcp WHERE id_tabela_pcp IN (SELECT id_tabela_pcp FROM bench_antigas);
DELETE FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp IN (SELECT id_tabela_pcp FROM bench_antigas);
DELETE FROM olven_pcp.tabela_pcp_mae WHERE codigo_empresa = 90;
-- The benchmark receptions, their traced items and what entered from them.
DELETE FROM olven_pcp.lote_entrada
 WHERE id_rastreio_origem IN (SELECT i.id_recepcao_item_rastreado FROM olven_pcp.recepcao_item_rastreado i
                               JOIN olven_ven.recepcao_produto r ON r.id_recepcao_produto = i.id_recepcao_produto
                              WHERE r.codigo_empresa = 90);
DELETE FROM olven_pcp.recepcao_item_rastreado
 WHERE id_recepcao_produto IN (SELECT id_recepcao_produto FROM olven_ven.recepcao_produto WHERE codigo_empresa = 90);
DELETE FROM olven_ven.recepcao_produto WHERE codigo_empresa = 90;
-- The benchmark slaughter (its lots were listed on raw materials deleted above).
DELETE FROM olven_pec.lote_abate WHERE codigo_empresa = 90;
DELETE FROM olven_pec.ordem_compra_gado WHERE codigo_empresa = 90;

---------------------------------------------------------------------------------------------
-- Sales orders: four large ones (90000001 to 90000004), each serving the lines whose
-- (line - 9001) % 4 picks it, and ovs_linha small ones per line (90001000 + line offset + 10 * j).
-- A sales order has an item for every product of the lines it serves. An order serves a sales
-- order in one case out of ten (its items then name none of their own); an item of another order
-- names its own in four cases out of ten. A quarter of those go to the large sales order of the
-- line, the rest to one of the line's small ones; with 200,000 orders each large sales order is
-- served by some 2,000 to 4,000 items per product, a small one by about 4. The large ones give
-- their items the export variant of the product's technical sheet.
---------------------------------------------------------------------------------------------
CREATE TEMP TABLE bench_ov ON COMMIT DROP AS
SELECT 90000000 + k AS id, NULL::integer AS linha, k AS grande FROM generate_series(1, 4) k
UNION ALL
SELECT 90001000 + j, 9001 + j % 10, NULL FROM bench_cfg c CROSS JOIN generate_series(0, 10 * c.ovs_linha - 1) j;

INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao, referencia_cliente, referencia_frigorifico,
  situacao_conclusao_expedicao, data_emissao)
SELECT v.id, 90, CASE WHEN v.grande IS NOT NULL THEN 'OV DE CARGA ' || v.id || ' - CONTRATO ANUAL'
                      ELSE 'OV DE CARGA ' || v.id || ' - LINHA ' || v.linha END,
       'CLI-' || v.id, 'CARGA-' || v.id, 0, c.hoje - (v.id % 400) * interval '1 day'
  FROM bench_ov v CROSS JOIN bench_cfg c;

INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade, tipo_unidade,
  valor_unitario, id_ficha_tecnica)
SELECT v.id::bigint * 100 + (p - 900000), v.id, p,
       CASE WHEN v.grande IS NOT NULL THEN 5000000 ELSE 5000 + pg_temp.h(v.id, p - 900000, c.seed) % 20000 END,
       CASE WHEN l.tipo_processo = 'I' THEN 'U' ELSE 'P' END, 10 + p % 40,
       CASE WHEN v.grande IS NOT NULL THEN 90200 + (p - 900000) END
  FROM bench_ov v CROSS JOIN bench_cfg c
  JOIN olven_pcp.linha_producao l ON l.codigo_empresa = 90
   AND (l.id_linha_producao = v.linha OR (v.grande IS NOT NULL AND (l.id_linha_producao - 9001) % 4 = v.grande - 1))
  CROSS JOIN LATERAL generate_series(900000 + (l.id_linha_producao::integer - 9001) * 4 + 1,
                                     900000 + (l.id_linha_producao::integer - 9001) * 4 + 4) p;

---------------------------------------------------------------------------------------------
-- Orders
---------------------------------------------------------------------------------------------
CREATE TEMP TABLE bench_op ON COMMIT DROP AS
SELECT i, 50000000 + i AS id, linha, tipo, dia,
       CASE WHEN dia IS NULL THEN NULL ELSE c.hoje + dia * interval '1 day' END AS data_programacao,
       -- closed long ago, ended last week, running or paused now, planned ahead; a few
       -- cancelled or awaiting approval
       CASE WHEN r % 100 = 0 THEN 'X' WHEN r % 100 = 1 THEN 'W'
            WHEN dia IS NULL THEN 'A'
            WHEN dia < -7 THEN 'C' WHEN dia < 0 THEN CASE WHEN r % 3 = 0 THEN 'A' ELSE 'C' END
            WHEN dia = 0 THEN CASE WHEN r % 5 = 0 THEN 'P' ELSE 'A' END ELSE 'A' END AS situacao,
       r,
       CASE WHEN pg_temp.h(i, 5, c.seed) % 10 <> 0 THEN NULL
            WHEN pg_temp.h(i, 6, c.seed) % 4 = 0 THEN 90000001 + (linha - 9001) % 4
            ELSE 90001000 + (linha - 9001) + 10 * (pg_temp.h(i, 7, c.seed) % c.ovs_linha) END AS id_ordem_venda
  FROM bench_cfg c
  CROSS JOIN LATERAL (
    SELECT g AS i,
           9001 + pg_temp.h(g, 1, c.seed) % 10 AS linha,
           CASE WHEN pg_temp.h(g, 2, c.seed) % 50 = 0 THEN NULL
                ELSE (pg_temp.h(g, 3, c.seed) % 730)::integer - 600 END AS dia,
           pg_temp.h(g, 4, c.seed) AS r
      FROM generate_series(1, c.n) g) x
  JOIN LATERAL (SELECT tipo_processo AS tipo FROM olven_pcp.linha_producao WHERE id_linha_producao = x.linha) l ON true;
ANALYZE bench_op;

INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, prioridade, origem, descricao, operacao,
  data_abertura, data_criacao, data_programacao, data_encerramento, data_fechamento, usuario_fechamento,
  data_finalizacao_consumo, usuario_finalizacao_consumo, finaliza_ordem_automatico, id_familia, quantidade,
  id_linha_producao, lote_abate_etiqueta, turno1, turno2, turno3, turno4, ativa_entrada, ativa_saida, liberado,
  data_liberado, usuario_liberado, producao_conjunta, id_ordem_venda)
SELECT o.id, 90, o.situacao, 1 + o.r % 9, CASE o.tipo WHEN 'D' THEN 'P' ELSE o.tipo END,
       'ORDEM DE CARGA ' || o.i || ' - LINHA ' || o.linha,
       CASE WHEN o.situacao = 'W' THEN 'R' ELSE 'P' END,
       coalesce(o.data_programacao, (SELECT hoje FROM bench_cfg)) - interval '2 days' + (o.r % 600) * interval '1 minute',
       coalesce(o.data_programacao, (SELECT hoje FROM bench_cfg)) - interval '2 days' + (o.r % 600) * interval '1 minute',
       o.data_programacao,
       CASE WHEN o.situacao = 'C' THEN o.data_programacao + interval '17 hours' END,
       CASE WHEN o.situacao = 'C' AND o.dia < -7 THEN o.data_programacao + interval '1 day 9 hours' END,
       CASE WHEN o.situacao = 'C' AND o.dia < -7 THEN 'SUPERVISOR' END,
       CASE WHEN o.situacao = 'C' AND o.dia < -7 THEN o.data_programacao + interval '1 day' END,
       CASE WHEN o.situacao = 'C' AND o.dia < -7 THEN 'PLANEJADOR' END,
       0, CASE o.tipo WHEN 'D' THEN 9001 WHEN 'M' THEN 9002 ELSE 9003 END, 20 + o.r % 80, o.linha, 0,
       CASE WHEN o.tipo = 'I' THEN 1 ELSE 0 END, CASE WHEN o.tipo = 'I' AND o.r % 2 = 0 THEN 1 ELSE 0 END, 0, 0,
       CASE WHEN o.dia = 0 AND o.situacao = 'A' THEN 1 ELSE 0 END, CASE WHEN o.dia = 0 AND o.situacao = 'A' THEN 1 ELSE 0 END,
       CASE WHEN o.dia <= 0 AND o.situacao IN ('A', 'C', 'P') THEN 1 ELSE 0 END,
       CASE WHEN o.dia <= 0 AND o.situacao IN ('A', 'C', 'P') THEN o.data_programacao - interval '8 hours' END,
       CASE WHEN o.dia <= 0 AND o.situacao IN ('A', 'C', 'P') THEN 'PLANEJADOR' END,
       0, o.id_ordem_venda
  FROM bench_op o;

-- Five items per order, products of the order's line; some name their own sales order. The
-- item table's secondary indexes are built once after the rows are in (as the schema defines
-- them), which is quicker than keeping them up row by row and leaves them without the entries
-- of the rows deleted above.
CREATE TEMP TABLE bench_indices_item ON COMMIT DROP AS
SELECT i.indexrelid::regclass::text AS nome, pg_get_indexdef(i.indexrelid) AS definicao
  FROM pg_index i
 WHERE i.indrelid = 'olven_pcp.item_tabela_pcp'::regclass
   AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.conindid = i.indexrelid);
DO $$
DECLARE
  x record;
BEGIN
  FOR x IN SELECT nome FROM bench_indices_item LOOP
    EXECUTE 'DROP INDEX ' || x.nome;
  END LOOP;
END $$;

INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, id_parametro_lote, codigo_empresa, id_idioma,
  id_layout_exp, sequencial_produto, situacao, data_producao, limite_minimo_peso, limite_maximo_peso, qtd_minima_pecas,
  qtd_maxima_pecas, quantidade_produzir, tipo_unidade_medida, data_etiqueta, formato_data_etiqueta, imprime_validade,
  imprime_data_producao, imprime_rastreabilidade, sif, prioridade_producao, id_processo, unidade_produzida_pallet,
  enderecar_automaticamente, imprime_etiqueta_pallet, gera_consumo_auto_op_destino, turno1, turno2, turno3, turno4,
  pallet_distinto, dias_validade, quantidade_produzida, pecas_produzidas, id_ordem_venda)
SELECT 100000000 + o.i * 5 + k, o.id, NULL, 90, 1, NULL,
       900000 + (o.linha - 9001) * 4 + 1 + (pg_temp.h(o.i, 10 + k, c.seed) % 4)::integer,
       CASE WHEN o.situacao IN ('C', 'P') THEN o.situacao ELSE 'A' END,
       o.data_programacao, 9.5, 10.5, 1, 99, 100 + pg_temp.h(o.i, 20 + k, c.seed) % 1900,
       CASE WHEN o.tipo = 'I' THEN 'U' ELSE 'P' END, o.data_programacao, 'DD/MM/YYYY', 1, 1, 0, '9090', k + 1, 9001, 'C',
       0, 0, 0, CASE WHEN o.tipo = 'I' THEN 1 ELSE 0 END, 0, 0, 0, 0, 45,
       CASE WHEN o.situacao = 'C' THEN 100 + pg_temp.h(o.i, 30 + k, c.seed) % 1800 END,
       CASE WHEN o.situacao = 'C' THEN 5 + pg_temp.h(o.i, 40 + k, c.seed) % 90 END,
       CASE WHEN o.id_ordem_venda IS NOT NULL OR pg_temp.h(o.i, 50 + k, c.seed) % 10 >= 4 THEN NULL
            WHEN pg_temp.h(o.i, 60 + k, c.seed) % 4 = 0 THEN 90000001 + (o.linha - 9001) % 4
            ELSE 90001000 + (o.linha - 9001) + 10 * (pg_temp.h(o.i, 70 + k, c.seed) % c.ovs_linha) END
  FROM bench_op o CROSS JOIN bench_cfg c CROSS JOIN generate_series(0, 4) k;

DO $$
DECLARE
  x record;
BEGIN
  FOR x IN SELECT definicao FROM bench_indices_item LOOP
    EXECUTE x.definicao;
  END LOOP;
END $$;

---------------------------------------------------------------------------------------------
-- Raw materials: one per order on the lines that take one, slaughtered the day before (one
-- cattle purchase a day on the slaughter line, slaughtered in one lot). One in ten is bought: it
-- comes from one of the traced receptions (one per hundred orders, five traced items each, every
-- item received in three entries of which orders consumed two). The deboning raw materials of the
-- orders that started list their slaughter lot and two weighing terminals and have four
-- weighings each, one typed by hand; a hanging-carcass raw material names its slaughter lot.
---------------------------------------------------------------------------------------------
INSERT INTO olven_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, nota_entrada, data)
SELECT 90000000 + d + 700, 90, 9003, 900000 + d + 700, c.hoje + d * interval '1 day'
  FROM bench_cfg c CROSS JOIN generate_series(-601, 129) d;
INSERT INTO olven_pec.lote_abate (id_lote_abate, codigo_empresa, id_ordem_compra_gado, numero_lote, data_abate, sequencia)
SELECT 90000000 + d + 700, 90, 90000000 + d + 700, 1, c.hoje + d * interval '1 day', 1
  FROM bench_cfg c CROSS JOIN generate_series(-601, 129) d;
INSERT INTO olven_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, data_recepcao, nota_entrada, tipo_certificado,
  certificado_sanitario, utiliza_rastreabilidade_abate, tipo_rastreabilidade)
SELECT 90000000 + k, 90, c.hoje - (k % 700) * interval '1 day', 900000 + k, 'CSI', 'CSI-CARGA-' || k, 1, 'P'
  FROM bench_cfg c CROSS JOIN generate_series(1, c.ovs_linha) k;
INSERT INTO olven_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, sequencial_produto, sif,
  tipo_documento, documento, data_producao, data_validade, lote, ignorar_recepcao)
SELECT r.id_recepcao_produto * 10 + k, r.id_recepcao_produto, 900101 + k % 5, '9090', 'CSN', 'CSN-' || r.id_recepcao_produto || '-' || k,
       r.data_recepcao - interval '2 days', r.data_recepcao + interval '20 days', 'L' || k, 0
  FROM olven_ven.recepcao_produto r CROSS JOIN generate_series(0, 4) k
 WHERE r.codigo_empresa = 90;

INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_procedencia, codigo_empresa, quantidade, data, situacao, usuario,
  id_tabela_pcp, data_abate, sif, sequencial_produto, sobra, ignora_pesagem_conferencia, ignora_leitura_etiqueta,
  id_processo, codigo_unidade_medida, turno1, turno2, turno3, turno4, id_recepcao_produto, id_recepcao_item_rastreado,
  id_lote_abate, id_linha_producao_abate)
SELECT 100000000 + o.i, CASE WHEN o.r % 10 = 0 THEN 9002 ELSE 9001 END, 90, 10 + o.r % 190,
       coalesce(o.data_programacao, c.hoje), 'P', 'PLANEJADOR', o.id,
       CASE WHEN o.r % 10 <> 0 THEN coalesce(o.data_programacao, c.hoje) - interval '1 day' END, '9090',
       CASE WHEN o.r % 10 = 0 THEN 900101 + (o.i / c.ovs_linha % 5)::integer ELSE 900101 + (o.r % 5)::integer END,
       0, 0, 0, 9001, 'KG', 0, 0, 0, 0,
       CASE WHEN o.r % 10 = 0 THEN 90000001 + o.i % c.ovs_linha END,
       CASE WHEN o.r % 10 = 0 THEN (90000001 + o.i % c.ovs_linha) * 10 + (o.i / c.ovs_linha % 5) END,
       CASE WHEN o.tipo = 'T' AND o.r % 10 <> 0 THEN 90000000 + coalesce(o.dia, 0) - 1 + 700 END,
       CASE WHEN o.tipo = 'T' AND o.r % 10 <> 0 THEN 9003 END
  FROM bench_op o CROSS JOIN bench_cfg c WHERE o.tipo IN ('D', 'T', 'E', 'I', 'B');

INSERT INTO olven_pcp.ordem_producao_lote (id_ordem_producao_lote, id_ordem_producao, id_linha_producao_abate, id_lote_abate)
SELECT 100000000 + o.i, 100000000 + o.i, 9003, 90000000 + o.dia - 1 + 700
  FROM bench_op o
 WHERE o.tipo = 'D' AND o.dia <= 0 AND o.situacao IN ('A', 'C', 'P') AND o.r % 10 <> 0;
INSERT INTO olven_pcp.ordem_producao_terminal (id_ordem_producao_terminal, id_ordem_producao, id_parametro_balanca)
SELECT 100000000 + o.i * 2 + k, 100000000 + o.i, 9001 + k
  FROM bench_op o CROSS JOIN generate_series(0, 1) k
 WHERE o.tipo = 'D' AND o.dia <= 0 AND o.situacao IN ('A', 'C', 'P') AND o.r % 10 <> 0;

INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, sequencial_produto, producao,
  especie_movimento, data_producao, quantidade, peso, id_rastreio_origem, id_item_recepcao_produto)
SELECT 100000000 + (i.id_recepcao_item_rastreado - 900000000) * 3 + k, 90,
       CASE WHEN k > 0 THEN 50000001 + (i.id_recepcao_item_rastreado * 7 + k) % c.n END,
       i.sequencial_produto, 0, 'REC', i.data_producao + interval '2 days', 1,
       CASE WHEN k = 0 THEN 600 ELSE 150 + k * 10 END, i.id_recepcao_item_rastreado,
       CASE WHEN k = 0 THEN i.id_recepcao_item_rastreado END
  FROM olven_pcp.recepcao_item_rastreado i CROSS JOIN bench_cfg c CROSS JOIN generate_series(0, 2) k
 WHERE i.id_recepcao_item_rastreado >= 900000000;

INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, sequencial_produto,
  id_parametro_lote, numero, peso, usuario, data_movimento, forma_entrada)
SELECT 100000000 + o.i * 4 + k, 100000000 + o.i, o.id, 900101 + (o.r % 5)::integer, NULL, k + 1,
       110 + (o.r + k * 7) % 30, CASE WHEN k = 0 THEN 'OPERADOR' ELSE 'SUPERVISOR' END,
       o.data_programacao + interval '6 hours' + k * interval '3 minutes', CASE WHEN k = 0 THEN 'M' ELSE 'A' END
  FROM bench_op o CROSS JOIN generate_series(0, 3) k
 WHERE o.tipo = 'D' AND o.dia <= 0 AND o.situacao IN ('A', 'C', 'P') AND o.r % 10 <> 0;

-- Two inputs per order (a packaging and another input) from the technical-sheet rule.
INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto, codigo_material,
  codigo_unidade_medida, descartar, requisicao, consumo_previsto, consumo_teorico, consumo_real, codigo_almoxarifado,
  origem, especie, usuario, data_criacao, permite_alteracao, insumo_rastreado)
SELECT 100000000 + o.i * 2 + k, o.id, 900000 + (o.linha - 9001) * 4 + 1, 900201 + k * 5 + (o.r % 5)::integer, 'UN', 0, 1,
       50 + o.r % 200, CASE WHEN o.situacao = 'C' THEN 45 + o.r % 190 ELSE 0 END,
       CASE WHEN o.situacao = 'C' THEN 44 + o.r % 195 ELSE 0 END, 9002, 'A', CASE WHEN k = 0 THEN 'E' ELSE 'I' END,
       'PLANEJADOR', coalesce(o.data_programacao, (SELECT hoje FROM bench_cfg)) - interval '1 day', 0, 0
  FROM bench_op o CROSS JOIN generate_series(0, 1) k;

-- Start/stop history of every order that started.
INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, data_inicio, usuario_inicio,
  data_fim, usuario_fim, situacao)
SELECT 100000000 + o.i, o.id, o.data_programacao + interval '6 hours', 'SUPERVISOR',
       CASE WHEN o.situacao = 'A' AND o.dia = 0 THEN NULL ELSE o.data_programacao + interval '16 hours' END,
       CASE WHEN o.situacao = 'A' AND o.dia = 0 THEN NULL ELSE 'SUPERVISOR' END,
       CASE WHEN o.situacao = 'A' AND o.dia = 0 THEN 'E' ELSE 'P' END
  FROM bench_op o WHERE o.dia <= 0 AND o.situacao IN ('A', 'C', 'P');

SET LOCAL session_replication_role = origin;

---------------------------------------------------------------------------------------------
-- External processing: 500 outside firms (entities 90000001 to 90000500, each a client and a
-- supplier with the same code) with an order each (even firms of an external-processing category);
-- half as many notes as orders (100,000 for 200,000 orders), each with an invoice of two items:
-- m exit notes to the firms (one in ten only generated) and m entry notes from them (one in ten
-- open). Every order of the external-
-- processing line ships one exit note to its firm; every other one takes an entry note back (a
-- note returns to one order only).
---------------------------------------------------------------------------------------------
DELETE FROM olven_mat.nota_saida WHERE codigo_empresa = 90;
DELETE FROM olven_mat.nota_entrada WHERE codigo_empresa = 90;
DELETE FROM olven_nfe.item_nota
 WHERE sequencial_nota_fiscal IN (SELECT sequencial_nota_fiscal FROM olven_nfe.nota_fiscal WHERE codigo_empresa = 90);
DELETE FROM olven_nfe.nota_fiscal WHERE codigo_empresa = 90;
DELETE FROM olven_ven.pedido WHERE codigo_empresa = 90;

INSERT INTO olven_ven.entidade (id_entidade, codigo_entidade, nome, nome_fantasia, ativa)
SELECT 90000000 + k, 900000 + k, 'Beneficiadora ' || k || ' Ltda', 'Beneficiadora ' || k, 1
  FROM generate_series(1, 500) k
ON CONFLICT DO NOTHING;
INSERT INTO olven_fin.cliente (codigo_cliente, id_entidade, razao_social)
SELECT 90000000 + k, 90000000 + k, 'Beneficiadora ' || k || ' Ltda' FROM generate_series(1, 500) k
ON CONFLICT DO NOTHING;
INSERT INTO olven_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social)
SELECT 90000000 + k, 90000000 + k, 'Beneficiadora ' || k || ' Ltda' FROM generate_series(1, 500) k
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.categoria_pedido (sequencial_categoria_pedido, descricao, codigo_modelo, beneficiamento_externo)
VALUES (90, 'REMESSA PARA BENEFICIAMENTO', '55', 1), (91, 'VENDA', '55', 0)
ON CONFLICT DO NOTHING;
INSERT INTO olven_mat.categoria_entrada (sequencial_categoria_entrada, descricao, codigo_modelo)
VALUES (90, 'RETORNO DE BENEFICIAMENTO', '55') ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.pedido (id_pedido, codigo_empresa, codigo_cliente, sequencial_categoria_pedido)
SELECT 90000000 + k, 90, 90000000 + k, CASE WHEN k % 2 = 0 THEN 90 ELSE 91 END FROM generate_series(1, 500) k;

CREATE TEMP TABLE bench_notas ON COMMIT DROP AS SELECT greatest(n / 4, 10) AS m FROM bench_cfg;
INSERT INTO olven_nfe.nota_fiscal (sequencial_nota_fiscal, codigo_empresa, numero, serie, codigo_modelo, forma_emissao,
                                   data_emissao)
SELECT 90000000 + i, 90, i, '1', '55', 1 + pg_temp.h(i, 60, c.seed) % 7, c.hoje - (pg_temp.h(i, 61, c.seed) % 700) * interval '1 day'
  FROM bench_cfg c CROSS JOIN bench_notas b CROSS JOIN generate_series(1, 2 * b.m) i;
INSERT INTO olven_nfe.item_nota (id_item_nota, sequencial_nota_fiscal, codigo_material, quantidade, unidade_medida, cfop,
                                 tipo_retorno_producao_externa)
SELECT 90000000 + 2 * i + k, 90000000 + i, 1000 + k, 100 + pg_temp.h(i, 62 + k, c.seed) % 900, 'KG',
       CASE WHEN i <= b.m THEN '5901' ELSE '1902' END,
       CASE WHEN i > b.m AND k = 1 THEN 'SV' END
  FROM bench_cfg c CROSS JOIN bench_notas b CROSS JOIN generate_series(1, 2 * b.m) i CROSS JOIN generate_series(0, 1) k;
INSERT INTO olven_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, id_pedido,
                                  sequencial_categoria_pedido, sequencial_nota_fiscal, especie, serie, nota_saida,
                                  situacao, data_emissao, data_saida)
SELECT 90000000 + i, 90, 90000001 + f, 90000001 + f, CASE WHEN (f + 1) % 2 = 0 THEN 90 ELSE 91 END, 90000000 + i,
       'NFE', '1', i, CASE WHEN i % 10 = 0 THEN 'G' ELSE 'I' END, n.data_emissao, n.data_emissao
  FROM bench_notas b
  CROSS JOIN generate_series(1, b.m) i
  CROSS JOIN bench_cfg c
  CROSS JOIN LATERAL (SELECT (pg_temp.h(i, 64, c.seed) % 500)::integer AS f) x
  JOIN olven_nfe.nota_fiscal n ON n.sequencial_nota_fiscal = 90000000 + i;
INSERT INTO olven_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor,
                                    sequencial_categoria_entrada, sequencial_nota_fiscal, especie, serie, nota_entrada,
                                    situacao, data_emissao, data_entrada)
SELECT 90000000 + i, 90, 90000001 + (pg_temp.h(i, 65, c.seed) % 500), 90, 90000000 + b.m + i, 'NFE', '2', i,
       CASE WHEN i % 10 = 0 THEN 'A' ELSE 'F' END, n.data_emissao, n.data_emissao
  FROM bench_notas b
  CROSS JOIN generate_series(1, b.m) i
  CROSS JOIN bench_cfg c
  JOIN olven_nfe.nota_fiscal n ON n.sequencial_nota_fiscal = 90000000 + b.m + i;

-- The orders of the external-processing line, numbered; each ships exit note (n - 1) % m + 1 and
-- takes its firm as its own; odd ones take entry note n back while there are notes.
CREATE TEMP TABLE bench_benef ON COMMIT DROP AS
SELECT o.id, row_number() OVER (ORDER BY o.id) AS n FROM bench_op o WHERE o.tipo = 'B';
INSERT INTO olven_pcp.tabela_pcp_rem_beneficiamento (id_tabela_pcp_rem_benefi, id_tabela_pcp, sequencial_nota_saida,
                                                     usuario, data_criacao)
SELECT 90000000 + b.n, b.id, 90000000 + (b.n - 1) % x.m + 1, 'PLANEJADOR', c.hoje
  FROM bench_benef b CROSS JOIN bench_cfg c CROSS JOIN bench_notas x;
INSERT INTO olven_pcp.tabela_pcp_ret_beneficiamento (id_tabela_pcp_ret_benefi, id_tabela_pcp, sequencial_nota_entrada,
                                                     tipo_retorno, usuario, data_criacao)
SELECT 90000000 + b.n, b.id, 90000000 + b.n, 'A', 'PLANEJADOR', c.hoje
  FROM bench_benef b CROSS JOIN bench_cfg c CROSS JOIN bench_notas x WHERE b.n % 2 = 1 AND b.n <= x.m;
UPDATE olven_pcp.tabela_pcp t SET id_entidade_terceira = cl.id_entidade
  FROM bench_benef b
  CROSS JOIN bench_notas x
  JOIN olven_mat.nota_saida s ON s.sequencial_nota_saida = 90000000 + (b.n - 1) % x.m + 1
  JOIN olven_fin.cliente cl ON cl.codigo_cliente = s.codigo_cliente
 WHERE t.id_tabela_pcp = b.id;

-- Every reference the rows above make must hold.
DO $$
DECLARE
  falhas text;
BEGIN
  SELECT string_agg(nome || ': ' || qtd, ', ') INTO falhas FROM (
    SELECT 'order without line, family or company' AS nome, count(*) AS qtd FROM olven_pcp.tabela_pcp t
     WHERE t.codigo_empresa = 90 AND (
           NOT EXISTS (SELECT 1 FROM olven_pcp.linha_producao l WHERE l.id_linha_producao = t.id_linha_producao)
        OR NOT EXISTS (SELECT 1 FROM olven_pcp.familia f WHERE f.id_familia = t.id_familia))
    UNION ALL
    SELECT 'item without order or product', count(*) FROM olven_pcp.item_tabela_pcp i
     WHERE i.codigo_empresa = 90 AND (
           NOT EXISTS (SELECT 1 FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = i.id_tabela_pcp)
        OR NOT EXISTS (SELECT 1 FROM olven_ven.produto p WHERE p.sequencial_produto = i.sequencial_produto))
    UNION ALL
    SELECT 'raw material without order or product', count(*) FROM olven_pcp.ordem_producao m
     WHERE m.codigo_empresa = 90 AND (
           NOT EXISTS (SELECT 1 FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = m.id_tabela_pcp)
        OR NOT EXISTS (SELECT 1 FROM olven_ven.produto p WHERE p.sequencial_produto = m.sequencial_produto))
    UNION ALL
    SELECT 'input without order, product or material', count(*) FROM olven_pcp.item_tabela_pcp_insumo n
     WHERE n.id_tabela_pcp >= 50000000 AND (
           NOT EXISTS (SELECT 1 FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = n.id_tabela_pcp)
        OR NOT EXISTS (SELECT 1 FROM olven_ven.produto p WHERE p.sequencial_produto = n.sequencial_produto)
        OR NOT EXISTS (SELECT 1 FROM olven_mat.material m WHERE m.codigo_material = n.codigo_material))
    UNION ALL
    SELECT 'slaughter lot of a raw material without raw material or lot', count(*) FROM olven_pcp.ordem_producao_lote l
     WHERE l.id_ordem_producao_lote >= 100000000 AND (
           NOT EXISTS (SELECT 1 FROM olven_pcp.ordem_producao m WHERE m.id_ordem_producao = l.id_ordem_producao)
        OR NOT EXISTS (SELECT 1 FROM olven_pec.lote_abate a WHERE a.id_lote_abate = l.id_lote_abate))
    UNION ALL
    SELECT 'weighing without raw material', count(*) FROM olven_pec.pesagem_desossa w
     WHERE w.id_pesagem_desossa >= 100000000
       AND NOT EXISTS (SELECT 1 FROM olven_pcp.ordem_producao m WHERE m.id_ordem_producao = w.id_ordem_producao)
    UNION ALL
    SELECT 'entry without order or product', count(*) FROM olven_pcp.lote_entrada e
     WHERE e.id_lote_entrada >= 100000000 AND (
           (e.id_tabela_pcp IS NOT NULL
            AND NOT EXISTS (SELECT 1 FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = e.id_tabela_pcp))
        OR NOT EXISTS (SELECT 1 FROM olven_ven.produto p WHERE p.sequencial_produto = e.sequencial_produto))
    UNION ALL
    SELECT 'history without order', count(*) FROM olven_pcp.historico_horas_tabela_pcp h
     WHERE h.id_tabela_pcp >= 50000000
       AND NOT EXISTS (SELECT 1 FROM olven_pcp.tabela_pcp t WHERE t.id_tabela_pcp = h.id_tabela_pcp)
    UNION ALL
    SELECT 'sales-order item without sales order or product', count(*) FROM olven_ven.ordem_venda_item v
     WHERE v.id_ordem_venda >= 90000000 AND (
           NOT EXISTS (SELECT 1 FROM olven_ven.ordem_venda c WHERE c.id_ordem_venda = v.id_ordem_venda)
        OR NOT EXISTS (SELECT 1 FROM olven_ven.produto p WHERE p.sequencial_produto = v.sequencial_produto))) x
   WHERE qtd > 0;
  IF falhas IS NOT NULL THEN
    RAISE EXCEPTION 'benchmark rows with broken references: %', falhas;
  END IF;
END $$;

-- Keys handed out from here on start after the benchmark rows.
SELECT setval('olven_pcp.sq_tabela_pcp', greatest((SELECT max(id_tabela_pcp) FROM olven_pcp.tabela_pcp), 1)::bigint);
SELECT setval('olven_pcp.sq_item_tabela_pcp', greatest((SELECT max(id_item_tabela_pcp) FROM olven_pcp.item_tabela_pcp), 1)::bigint);
SELECT setval('olven_pcp.sq_ordem_producao', greatest((SELECT max(id_ordem_producao) FROM olven_pcp.ordem_producao), 1)::bigint);
SELECT setval('olven_pcp.sq_item_tabela_pcp_insumo',
              greatest((SELECT max(id_item_tabela_pcp_insumo) FROM olven_pcp.item_tabela_pcp_insumo), 1)::bigint);
SELECT setval('olven_pcp.sq_historico_horas_tabela_pcp',
              greatest((SELECT max(id_historico_horas_tabela_pcp) FROM olven_pcp.historico_horas_tabela_pcp), 1)::bigint);

SELECT setval('olven_pec.sq_pesagem_desossa',
              greatest((SELECT max(id_pesagem_desossa) FROM olven_pec.pesagem_desossa), 1)::bigint);
SELECT setval('olven_pcp.sq_lote_entrada', greatest((SELECT max(id_lote_entrada) FROM olven_pcp.lote_entrada), 1)::bigint);

-- Fresh statistics so that the planner sees the new volume at once.
ANALYZE olven_pcp.tabela_pcp;
ANALYZE olven_pcp.item_tabela_pcp;
ANALYZE olven_pcp.ordem_producao;
ANALYZE olven_pcp.item_tabela_pcp_insumo;
ANALYZE olven_pcp.historico_horas_tabela_pcp;
ANALYZE olven_ven.ordem_venda;
ANALYZE olven_ven.ordem_venda_item;
ANALYZE olven_pec.pesagem_desossa;
ANALYZE olven_pec.lote_abate;
ANALYZE olven_pcp.ordem_producao_lote;
ANALYZE olven_pcp.ordem_producao_terminal;
ANALYZE olven_pcp.lote_entrada;
ANALYZE olven_ven.recepcao_produto;
ANALYZE olven_pcp.recepcao_item_rastreado;
ANALYZE olven_mat.nota_saida;
ANALYZE olven_mat.nota_entrada;
ANALYZE olven_nfe.nota_fiscal;
ANALYZE olven_nfe.item_nota;
ANALYZE olven_pcp.tabela_pcp_rem_beneficiamento;
ANALYZE olven_pcp.tabela_pcp_ret_beneficiamento;

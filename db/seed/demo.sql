-- Demo plant: a beef and pork plant with its industrialized products, two companies (the demo
-- planner works for the first one), lines of every process type with their steps, products,
-- materials, technical sheets, cattle purchases and slaughter lots, sales orders, and a few
-- dozen production orders around today in every situation, with their items, raw materials,
-- inputs, weighings and history. Dates are relative to the day of seeding.
-- Runs in one transaction (pcp-db seed-demo); running it again changes nothing.
-- Demo login roles are created without passwords: scripts/run-demo gives PLANEJADOR one.

SET LOCAL jit = off;

-- The day n days from today, at midnight.
CREATE FUNCTION pg_temp.dia(n integer) RETURNS timestamp(0) LANGUAGE sql IMMUTABLE AS
$$ SELECT (date_trunc('day', localtimestamp(0)) + n * interval '1 day')::timestamp(0) $$;

-- Orders already present: the plant was seeded before; only the reference data is refreshed.
CREATE TEMP TABLE demo_ja_semeado ON COMMIT DROP AS
  SELECT EXISTS (SELECT 1 FROM olven_pcp.tabela_pcp WHERE id_tabela_pcp BETWEEN 1 AND 999) AS sim;

---------------------------------------------------------------------------------------------
-- Companies, configuration and people
---------------------------------------------------------------------------------------------
INSERT INTO olven_fis.empresa (codigo_empresa, razao_social, nome_fantasia, cnpj, uf, sif, cidade) VALUES
  (1, 'Frigorífico Vale Verde Ltda', 'Vale Verde', '12.345.678/0001-90', 'MT', '1234', 'Rondonópolis'),
  (2, 'Vale Verde Industrializados S/A', 'Vale Verde Ind.', '12.345.678/0002-71', 'GO', '4321', 'Rio Verde')
ON CONFLICT (codigo_empresa) DO NOTHING;

INSERT INTO olven.config_olven (id_config_olven, ativa_log_auditoria, estoque_on_line, gerar_consumo_teorico,
  pcp_centralizado, utiliza_rendimento, versao_controle_estoque, ativa_cad_produto_suprimento, utiliza_wf_producao,
  permite_data_abate_impres_etq)
VALUES (1, 0, 1, 1, 0, 0, 2, 0, 1, 1)
ON CONFLICT (id_config_olven) DO NOTHING;

DO $$
DECLARE
  r text;
BEGIN
  -- Application users: upper-case role names, granted olven_user, no password here.
  FOREACH r IN ARRAY ARRAY['PLANEJADOR', 'SUPERVISOR', 'OPERADOR'] LOOP
    IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = r) THEN
      BEGIN
        EXECUTE format('CREATE ROLE %I LOGIN IN ROLE olven_user', r);
      EXCEPTION WHEN duplicate_object OR unique_violation THEN
        NULL; -- created meanwhile by a seeding of another database of the cluster
      END;
    END IF;
    IF NOT pg_has_role(r, 'olven_user', 'MEMBER') THEN
      EXECUTE format('GRANT olven_user TO %I', r);
    END IF;
  END LOOP;
END $$;

INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES
  ('PLANEJADOR', 1), ('SUPERVISOR', 1), ('SUPERVISOR', 2), ('OPERADOR', 1)
ON CONFLICT DO NOTHING;

-- The operator may not delete on the module's screens.
INSERT INTO olven.permissao_usuario (usuario, no_insert, no_update, no_delete) VALUES ('OPERADOR', 0, 0, 1)
ON CONFLICT (usuario) DO NOTHING;

INSERT INTO olven_rh.funcionario (id_funcionario, nome, username, encerrar_ordem_producao) VALUES
  (1, 'Carla Menezes (Planejamento)', 'PLANEJADOR', 1),
  (2, 'Roberto Almeida (Supervisão de Produção)', 'SUPERVISOR', 1),
  (3, 'Edson Pereira (Operação)', 'OPERADOR', 0)
ON CONFLICT (id_funcionario) DO NOTHING;

INSERT INTO olven_ger.objeto_custo (codigo_objeto_custo, descricao, ativo) VALUES
  (101, 'DESOSSA', 1), (102, 'ABATE E MIÚDOS', 1), (103, 'EMBUTIDOS', 1), (104, 'INDUSTRIALIZADOS', 1),
  (105, 'TENDAL', 1), (199, 'CENTRO DE CUSTO DESATIVADO', 0)
ON CONFLICT (codigo_objeto_custo) DO NOTHING;
INSERT INTO olven_ger.objeto_custo_funcionario (codigo_objeto_custo, id_funcionario)
  SELECT o, f FROM unnest(ARRAY[101, 102, 103, 104, 105]) o CROSS JOIN unnest(ARRAY[1, 2]) f
ON CONFLICT DO NOTHING;

INSERT INTO olven_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao, codigo_conta_pai,
  possui_centro_custo, visivel_financeiro, ativa) VALUES
  (3000, 1, '3.1', 'CUSTO DE PRODUÇÃO', NULL, 0, 1, 1),
  (3001, 1, '3.1.01', 'CONSUMO DE EMBALAGENS', 3000, 1, 1, 1),
  (3002, 1, '3.1.02', 'CONSUMO DE INSUMOS', 3000, 1, 1, 1),
  (3003, 1, '3.1.03', 'CONSUMO DE MATÉRIA-PRIMA', 3000, 0, 1, 1)
ON CONFLICT (codigo_conta_contabil) DO NOTHING;
INSERT INTO olven_fis.conta_contabil_objeto_custo VALUES (3001, 101), (3001, 103), (3001, 104), (3002, 103), (3002, 104)
ON CONFLICT DO NOTHING;

INSERT INTO olven_cst.base_custo (id_base_custo, id_unidade, id_unidade_abate, data_inicial, data_final, criterio_data_op)
VALUES (1, 1, 1, pg_temp.dia(-400), NULL, 'E')
ON CONFLICT (id_base_custo) DO NOTHING;
-- The cost of fifteen days ago and before is closed.
INSERT INTO olven_cst.industrial (id_unidade, data, data_fechamento, usuario_fechamento)
  SELECT 1, pg_temp.dia(-n), pg_temp.dia(-n + 2), 'SUPERVISOR' FROM generate_series(15, 40) n
ON CONFLICT DO NOTHING;
INSERT INTO olven_cst.abate (id_unidade, data, data_fechamento, usuario_fechamento)
  SELECT 1, pg_temp.dia(-n), pg_temp.dia(-n + 2), 'SUPERVISOR' FROM generate_series(15, 40) n
ON CONFLICT DO NOTHING;

---------------------------------------------------------------------------------------------
-- Entities, fiscal data, warehouses and materials
---------------------------------------------------------------------------------------------
INSERT INTO olven_ven.entidade (id_entidade, codigo_entidade, nome, nome_fantasia, ativa) VALUES
  (1, 1001, 'Supermercados Bom Preço Ltda', 'Bom Preço', 1),
  (2, 1002, 'Casa de Carnes Central Ltda', 'Carnes Central', 1),
  (3, 1003, 'Global Meat Trading BV', 'Global Meat', 1),
  (4, 1004, 'Charqueadas Pantanal Ltda', 'Charqueadas Pantanal', 1),
  (5, 1005, 'Frigorífico Boa Vista S/A', 'Boa Vista', 1),
  (6, 2001, 'João Batista de Oliveira', 'Fazenda Santa Rita', 1),
  (7, 2002, 'Maria Aparecida Souza', 'Fazenda Boa Esperança', 1),
  (8, 2003, 'Antônio Carlos Ferreira', 'Sítio Três Irmãos', 1),
  (9, 1009, 'Embalagens Cerrado Ltda', 'Embalagens Cerrado', 1)
ON CONFLICT (id_entidade) DO NOTHING;

INSERT INTO olven_fin.cliente (codigo_cliente, id_entidade, razao_social) VALUES
  (1001, 1, 'Supermercados Bom Preço Ltda'), (1002, 2, 'Casa de Carnes Central Ltda'),
  (1003, 3, 'Global Meat Trading BV'), (1004, 4, 'Charqueadas Pantanal Ltda')
ON CONFLICT (codigo_cliente) DO NOTHING;
INSERT INTO olven_mat.fornecedor (codigo_fornecedor, id_entidade, razao_social, orgao_sanitario, sif) VALUES
  (2001, 4, 'Charqueadas Pantanal Ltda', 'SIE', '0877'),
  (2002, 5, 'Frigorífico Boa Vista S/A', 'SIF', '2202'),
  (2003, 9, 'Embalagens Cerrado Ltda', NULL, NULL)
ON CONFLICT (codigo_fornecedor) DO NOTHING;

INSERT INTO olven_fis.pais (id_pais, descricao, sigla) VALUES (1, 'BRASIL', 'BR'), (2, 'PAÍSES BAIXOS', 'NL'), (3, 'CHINA', 'CN')
ON CONFLICT (id_pais) DO NOTHING;
INSERT INTO olven_fis.tipo_item_efd (codigo_tipo_item_efd, descricao) VALUES
  ('01', 'Matéria-prima'), ('02', 'Embalagem'), ('04', 'Produto acabado'), ('07', 'Material de uso e consumo')
ON CONFLICT DO NOTHING;

INSERT INTO olven_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES
  ('KG', 'Quilograma'), ('UN', 'Unidade'), ('CX', 'Caixa'), ('PC', 'Peça'), ('MT', 'Metro'), ('CB', 'Cabeça')
ON CONFLICT DO NOTHING;

INSERT INTO olven_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) VALUES
  (1, 1, 'Câmara de Produtos Acabados'), (2, 1, 'Almoxarifado de Insumos'), (3, 1, 'Câmara de Matéria-Prima'),
  (4, 1, 'Depósito de Embalagens'), (5, 1, 'Curral e Abate'),
  (11, 2, 'Estoque de Industrializados'), (12, 2, 'Insumos Industrializados')
ON CONFLICT (codigo_almoxarifado) DO NOTHING;

INSERT INTO olven_mat.camara (id_camara, codigo_camara, codigo_empresa, descricao, numero_camara) VALUES
  (1, 10, 1, 'Câmara Fria 01 - Resfriados', '01'), (2, 20, 1, 'Túnel de Congelamento', '02'),
  (3, 30, 1, 'Câmara de Estocagem Congelados', '03')
ON CONFLICT (id_camara) DO NOTHING;
INSERT INTO olven_mat.endereco_almoxarifado (id_endereco_almoxarifado, codigo_almoxarifado, id_camara, busca, descricao, situacao) VALUES
  (1, 1, 1, 'A01', 'Rua A - Posição 01', 'L'), (2, 1, 1, 'A02', 'Rua A - Posição 02', 'L'),
  (3, 1, 3, 'C01', 'Rua C - Posição 01', 'L'), (4, 1, 3, 'C02', 'Rua C - Posição 02', 'B')
ON CONFLICT (id_endereco_almoxarifado) DO NOTHING;
INSERT INTO olven_mat.motivo_bloqueio_endereco VALUES (1, 'Manutenção da estrutura porta-pallet')
ON CONFLICT DO NOTHING;
INSERT INTO olven_mat.historico_bloqueio_endereco (id_historico_bloqueio_endereco, id_endereco_almoxarifado,
  id_motivo_bloqueio_endereco, tipo, data, usuario)
VALUES (1, 4, 1, 'B', pg_temp.dia(-2), 'SUPERVISOR')
ON CONFLICT DO NOTHING;

INSERT INTO olven_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, classificacao, contabilizar) VALUES
  (10, 'REQUISIÇÃO PARA PRODUÇÃO', 'C', 1), (11, 'REQUISIÇÃO SEM CONTABILIZAÇÃO', 'C', 0),
  (20, 'RECLASSIFICAÇÃO DE PRODUTO', 'R', 0)
ON CONFLICT DO NOTHING;
INSERT INTO olven_mat.parametro_materiais (codigo_empresa, utiliza_normativa_brc) VALUES (1, 1), (2, 0)
ON CONFLICT DO NOTHING;

-- Materials: raw materials (M), finished goods (P), packaging (E) and inputs (I).
INSERT INTO olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_tipo_item_efd) VALUES
  (1001, 'BOI CASADO (CARCAÇA BOVINA)', 'M', 'KG', '01'),
  (1002, 'DIANTEIRO BOVINO', 'M', 'KG', '01'),
  (1003, 'TRASEIRO BOVINO', 'M', 'KG', '01'),
  (1004, 'CARCAÇA SUÍNA', 'M', 'KG', '01'),
  (1005, 'RETALHO BOVINO', 'M', 'KG', '01'),
  (3001, 'CAIXA PAPELÃO 20 KG', 'E', 'UN', '02'),
  (3002, 'SACO PLÁSTICO A VÁCUO', 'E', 'UN', '02'),
  (3003, 'ETIQUETA TÉRMICA 100X150', 'E', 'UN', '02'),
  (3004, 'FILME STRETCH', 'E', 'MT', '02'),
  (3005, 'BANDEJA ISOPOR', 'E', 'UN', '02'),
  (4001, 'SAL REFINADO', 'I', 'KG', '07'),
  (4002, 'CONDIMENTO PARA LINGUIÇA TOSCANA', 'I', 'KG', '07'),
  (4003, 'TRIPA NATURAL SUÍNA', 'I', 'MT', '07'),
  (4004, 'NITRITO DE SÓDIO', 'I', 'KG', '07'),
  (4005, 'PROTEÍNA TEXTURIZADA DE SOJA', 'I', 'KG', '07'),
  (4006, 'TRIPA CELULÓSICA', 'I', 'MT', '07')
ON CONFLICT (codigo_material) DO NOTHING;
-- One finished-goods material per product (same code as the product).
INSERT INTO olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_tipo_item_efd, id_layout_exp)
SELECT c, n, 'P', 'KG', '04', 1 FROM (VALUES
  (6001, 'PICANHA BOVINA'), (6002, 'ALCATRA BOVINA'), (6003, 'CONTRAFILÉ BOVINO'), (6004, 'PATINHO BOVINO'),
  (6005, 'ACÉM BOVINO'), (6006, 'COSTELA BOVINA'), (6007, 'MÚSCULO BOVINO'), (6008, 'FRALDINHA BOVINA'),
  (6101, 'FÍGADO BOVINO'), (6102, 'CORAÇÃO BOVINO'), (6103, 'LÍNGUA BOVINA'), (6104, 'RABO BOVINO'),
  (6201, 'DIANTEIRO BOVINO TENDAL'), (6202, 'TRASEIRO BOVINO TENDAL'), (6203, 'PONTA DE AGULHA'),
  (6301, 'LINGUIÇA TOSCANA'), (6302, 'LINGUIÇA CALABRESA'), (6303, 'SALSICHA'),
  (6401, 'HAMBÚRGUER BOVINO'), (6402, 'ALMÔNDEGA BOVINA'), (6403, 'CARNE MOÍDA CONGELADA'), (6404, 'KAFTA BOVINA'),
  (6501, 'PICANHA EXPORTAÇÃO'), (6601, 'CHARQUE DIANTEIRO')) v(c, n)
ON CONFLICT (codigo_material) DO NOTHING;
UPDATE olven_mat.material SET codigo_almoxarifado = CASE tipo_material WHEN 'M' THEN 3 WHEN 'P' THEN 1 WHEN 'E' THEN 4 ELSE 2 END
 WHERE codigo_almoxarifado IS NULL AND codigo_material < 900000;
-- A material blocked for use.
INSERT INTO olven_mat.historico_bloqueio_material (id_historico_bloqueio_material, codigo_material, tipo, data, motivo, usuario)
VALUES (1, 3005, 'B', pg_temp.dia(-20), 'Fornecedor em auditoria de qualidade', 'SUPERVISOR')
ON CONFLICT DO NOTHING;

---------------------------------------------------------------------------------------------
-- Label layouts, languages, colours
---------------------------------------------------------------------------------------------
INSERT INTO olven_ven.layout_exp (id_layout_exp, descricao, ativo, codigo_empresa, prefixo, extensao, tipo, sql) VALUES
  (1, 'TESTEIRA PADRÃO CAIXA 20 KG', 1, 1, 'TST', 'txt', 'E',
   'select p.codigo_produto, p.descricao, p.peso_liquido, p.dias_validade from olven_ven.produto p where p.codigo_produto = :codigo_produto'),
  (2, 'ETIQUETA INTERNA EMBALAGEM PRIMÁRIA', 1, 1, 'INT', 'txt', 'I',
   'select p.codigo_produto, p.descricao from olven_ven.produto p where p.codigo_produto = :codigo_produto'),
  (3, 'ETIQUETA PALLET', 1, 1, 'PLT', 'txt', 'P',
   'select p.codigo_produto, p.descricao, p.quantidade_caixa_pallet from olven_ven.produto p where p.codigo_produto = :codigo_produto'),
  (4, 'TESTEIRA EXPORTAÇÃO UE', 1, 1, 'EXP', 'txt', 'E',
   'select p.codigo_produto, p.descricao, p.peso_liquido from olven_ven.produto p where p.codigo_produto = :codigo_produto'),
  (5, 'TESTEIRA ANTIGA (DESATIVADA)', 0, 1, 'OLD', 'txt', 'E',
   'select p.codigo_produto, p.descricao from olven_ven.produto p where p.codigo_produto = :codigo_produto'),
  (6, 'TESTEIRA REPROCESSO', 1, 1, 'RPR', 'txt', 'E',
   'select p.codigo_produto, p.descricao from olven_ven.produto p where p.codigo_produto = :codigo_produto')
ON CONFLICT (id_layout_exp) DO NOTHING;
-- The standard head label prints two lines: code and description, then net weight and shelf life.
INSERT INTO olven_ven.layout_exp_registro (id_layout_exp_registro, id_layout_exp, ordem, descricao) VALUES
  (1, 1, 1, 'Identificação'), (2, 1, 2, 'Peso e validade')
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.layout_exp_campo (id_layout_exp_campo, id_layout_exp_registro, ordem, nome, tipo, formato, tamanho, conteudo) VALUES
  (1, 1, 1, 'Código', 'V', NULL, 8, 'CODIGO_PRODUTO'),
  (2, 1, 2, 'Descrição', 'V', NULL, 40, 'DESCRICAO'),
  (3, 2, 1, 'Rótulo peso', 'C', NULL, 12, 'PESO LIQ.: '),
  (4, 2, 2, 'Peso', 'V', 'FM999G990D00', 10, 'PESO_LIQUIDO'),
  (5, 2, 3, 'Validade', 'V', 'FM990', 4, 'DIAS_VALIDADE')
ON CONFLICT DO NOTHING;

INSERT INTO olven_pcp.idioma (id_idioma, descricao) VALUES (1, 'PORTUGUÊS'), (2, 'INGLÊS'), (3, 'ESPANHOL'), (4, 'CHINÊS')
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.cor (id_cor, descricao) VALUES (1, 'BRANCO'), (2, 'VERMELHO'), (3, 'AZUL'), (4, 'AMARELO')
ON CONFLICT DO NOTHING;

---------------------------------------------------------------------------------------------
-- Processes and production lines
---------------------------------------------------------------------------------------------
INSERT INTO olven_pcp.processo (id_processo, descricao) VALUES
  (1, 'RECEPÇÃO DE CARCAÇAS'), (2, 'DESOSSA'), (3, 'EMBALAGEM PRIMÁRIA'), (4, 'EMBALAGEM SECUNDÁRIA'),
  (5, 'MOAGEM'), (6, 'EMBUTIMENTO'), (7, 'COZIMENTO E DEFUMAÇÃO'), (8, 'CONGELAMENTO'), (9, 'LIMPEZA DE MIÚDOS'),
  (10, 'QUARTEIO'), (11, 'MODELAGEM'), (12, 'ABATE')
ON CONFLICT (id_processo) DO NOTHING;

INSERT INTO olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa,
  codigo_almoxarifado_producao, codigo_almoxarifado_insumo, codigo_objeto_custo, operacao_producao, operacao_reprocesso,
  operacao_reclassificacao, pesagem, gera_requisicao_automatica, forma_entrada_padrao, data_producao_igual_program,
  valida_data_encerramento_op, dias_limite_data_abate, dias_futuro_data_etiqueta, obriga_ordem_recebimento_op,
  utiliza_turno_producao, utiliza_mix_corte, possui_etapas_producao, gera_materia_prima_produto, informar_qtde_pecas,
  lote_abate_etiqueta, lote_abate_etiqueta_op, lote_abate_etiqueta_op_default, utiliza_un_medida_insumo_cons,
  editar_modificar_tara, permite_fechar_op_elaboracao, permite_informar_dias_validade, reabertura_producao,
  controlar_insumo, tipo_movimentacao_requisicao, ativar_validacao_procedencia, producao_conjunta,
  codigo_conta_contabil_consumo)
VALUES
  -- deboning: weighed, steps, slaughter lot on labels chosen per order, shifts
  (1, 1, 'DESOSSA BOVINOS', 'D', 1, 1, 2, 101, 1, 1, 1, 1, 1, 'M', 0, 'M', 5, 3, 0,
   1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 5, 1, 10, 1, 0, 3001),
  -- slaughter and offal: production date is the schedule date, slaughter schedule tab
  (2, 1, 'ABATE E MIÚDOS', 'M', 1, 1, 2, 102, 1, 0, 0, 0, 0, 'A', 1, 'I', 3, 2, 0,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 1, 11, 0, 0, 3002),
  -- hanging carcasses (quartering)
  (3, 1, 'TENDAL E QUARTEIO', 'T', 1, 3, 2, 105, 1, 1, 0, 1, 0, 'A', 1, NULL, 2, 2, 0,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 11, 0, 0, NULL),
  -- sausages: steps, partial closings while in elaboration, units of measure on inputs
  (4, 1, 'EMBUTIDOS', 'E', 1, 1, 2, 103, 1, 1, 0, 0, 1, 'A', 0, 'M', 10, 5, 0,
   1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0, 10, 1, 10, 0, 0, 3002),
  -- industrialized: shifts, steps, joint production of inputs
  (5, 1, 'INDUSTRIALIZADOS', 'I', 1, 1, 2, 104, 1, 1, 0, 0, 1, 'A', 1, 'M', 10, 30, 0,
   1, 0, 1, 0, 1, 0, 0, 0, 0, 1, 0, 1, 7, 1, 10, 0, 1, 3002),
  -- external processing: an outside firm makes jerked beef from our forequarters
  (6, 1, 'BENEFICIAMENTO EXTERNO', 'B', 1, 1, 2, 101, 1, 0, 0, 0, 0, 'A', 0, NULL, 5, 5, 0,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1, 10, 0, 0, 3001),
  -- deboning by mix of cuts, receipt order required on the raw material
  (7, 1, 'DESOSSA MIX DE CORTES', 'D', 1, 1, 2, 101, 1, 0, 0, 1, 1, 'A', 0, 'M', 5, 3, 1,
   0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 1, 10, 0, 0, 3001),
  -- a line no longer in use
  (8, 1, 'DESOSSA SUÍNOS (DESATIVADA)', 'D', 0, 1, 2, 101, 1, 0, 0, 1, 0, 'A', 0, NULL, 5, 3, 0,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 0, NULL, 0, 0, NULL),
  -- second company
  (21, 2, 'INDUSTRIALIZADOS RIO VERDE', 'I', 1, 11, 12, 104, 1, 0, 0, 0, 1, 'A', 1, 'M', 10, 30, 0,
   1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7, 1, 10, 0, 0, NULL),
  (22, 2, 'EMBUTIDOS RIO VERDE', 'E', 1, 11, 12, 103, 1, 0, 0, 0, 1, 'A', 0, 'M', 10, 5, 0,
   0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 10, 1, 10, 0, 0, NULL)
ON CONFLICT (id_linha_producao) DO NOTHING;

-- Steps of the lines (sequence, process, entry and exit weighing A automatic / M manual). A
-- product made at a step that follows, in its group, one weighing its exit automatically comes
-- from exactly one raw material of its technical sheet: deboning cuts come from the whole
-- carcass, so no deboning step before their packaging weighs its exit automatically.
INSERT INTO olven_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, sequencia, id_processo,
  pesagem_entrada, pesagem_saida, imprimir_etiqueta, agrupar, codigo_almoxarifado) VALUES
  (101, 1, 1, 1, 'A', 'M', 0, 1, 3),
  (102, 1, 2, 2, 'M', 'M', 1, 1, 3),
  (103, 1, 3, 3, 'A', 'A', 1, 1, 1),
  (104, 1, 4, 4, 'M', 'A', 1, 2, 1),
  (201, 2, 1, 12, 'A', 'A', 0, 1, 5),
  (202, 2, 2, 9, 'M', 'A', 1, 1, 1),
  (301, 3, 1, 10, 'A', 'A', 1, 1, 3),
  (401, 4, 1, 5, 'A', 'M', 0, 1, 3),
  (402, 4, 2, 6, 'M', 'M', 0, 1, 1),
  (403, 4, 3, 7, 'M', 'A', 1, 1, 1),
  (501, 5, 1, 5, 'A', 'A', 0, 1, 3),
  (502, 5, 2, 11, 'A', 'M', 0, 1, 1),
  (503, 5, 3, 8, 'M', 'A', 1, 1, 1),
  (601, 6, 1, 4, 'M', 'M', 0, 1, 1),
  (701, 7, 1, 2, 'M', 'A', 1, 1, 1),
  (2101, 21, 1, 11, 'A', 'A', 1, 1, 11),
  (2201, 22, 1, 6, 'A', 'A', 1, 1, 11)
ON CONFLICT DO NOTHING;

-- Who may work with which line: the planner and the supervisor on every line of company 1,
-- the supervisor also on company 2, the operator on deboning and sausages.
INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao)
  SELECT u, l FROM unnest(ARRAY['PLANEJADOR', 'SUPERVISOR']) u CROSS JOIN unnest(ARRAY[1, 2, 3, 4, 5, 6, 7, 8]) l
  UNION ALL SELECT 'SUPERVISOR', l FROM unnest(ARRAY[21, 22]) l
  UNION ALL SELECT 'OPERADOR', l FROM unnest(ARRAY[1, 4]) l
ON CONFLICT DO NOTHING;

INSERT INTO olven_pcp.parametro_usuario_liberacao (usuario, tipo_permissao) VALUES
  ('PLANEJADOR', 'A'), ('SUPERVISOR', 'L'), ('SUPERVISOR', 'D')
ON CONFLICT DO NOTHING;

INSERT INTO olven_pcp.turno_producao (id_turno_producao, descricao) VALUES
  (1, '1º TURNO (05H-13H)'), (2, '2º TURNO (13H-21H)'), (3, '3º TURNO (21H-05H)')
ON CONFLICT DO NOTHING;

---------------------------------------------------------------------------------------------
-- Families, lots, origins, scales, mixes
---------------------------------------------------------------------------------------------
INSERT INTO olven_pcp.familia (id_familia, codigo_empresa, codigo_familia, descricao, tipo_processo, peso_medio, rendimento_total, ativo) VALUES
  (1, 1, '10', 'BOVINO MACHO TERMINADO', 'D', 270, 72, 1),
  (2, 1, '11', 'BOVINO FÊMEA', 'D', 230, 70, 1),
  (3, 1, '20', 'MIÚDOS BOVINOS', 'M', 18, 95, 1),
  (4, 1, '30', 'SUÍNO PARA EMBUTIDOS', 'E', 95, 78, 1),
  (5, 1, '40', 'INDUSTRIALIZADOS BOVINOS', 'I', 1, 100, 1),
  (6, 1, '50', 'CARCAÇA EM TENDAL', 'T', 270, 98, 1),
  (7, 1, '99', 'BOVINO DE DESCARTE (INATIVA)', 'D', 200, 65, 0)
ON CONFLICT (id_familia) DO NOTHING;

INSERT INTO olven_pcp.procedencia (id_procedencia, descricao, metodo_custo_mp) VALUES
  (1, 'ABATE PRÓPRIO', 'AB'), (2, 'COMPRA DE TERCEIROS', 'NF'), (3, 'ABATE DO DIA ANTERIOR', 'ANT'),
  (4, 'TRANSFERÊNCIA ENTRE FILIAIS', 'CMP'), (5, 'VALORIZAÇÃO MANUAL', 'MAN')
ON CONFLICT DO NOTHING;

INSERT INTO olven_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, origem, operacao, rendimento, sobra_producao) VALUES
  (1, 1, 101, 'LOTE PRODUÇÃO BOVINOS', 'P', 'PR', 1, 0),
  (2, 1, 102, 'LOTE PRODUÇÃO MIÚDOS', 'P', 'PR', 0, 0),
  (3, 1, 103, 'LOTE PRODUÇÃO EMBUTIDOS', 'P', 'PR', 0, 0),
  (4, 1, 104, 'LOTE PRODUÇÃO INDUSTRIALIZADOS', 'P', 'PR', 0, 0),
  (5, 1, 201, 'LOTE REPROCESSO', 'P', 'RP', 0, 0),
  (6, 1, 301, 'LOTE RECLASSIFICAÇÃO', 'P', 'RC', 0, 0),
  (7, 1, 901, 'SOBRAS DO DIA - DESOSSA', 'P', 'PR', 1, 1),
  (8, 2, 101, 'LOTE PRODUÇÃO RIO VERDE', 'P', 'PR', 0, 0)
ON CONFLICT DO NOTHING;
-- Every demo user may weigh under every lot (the user's name, compared as it stands).
INSERT INTO olven_pcp.parametro_lote_usuario (id_parametro_lote, usuario)
  SELECT l.id_parametro_lote, u.usuario
    FROM olven_pcp.parametro_lote l
   CROSS JOIN (VALUES ('PLANEJADOR'), ('SUPERVISOR'), ('OPERADOR')) u(usuario)
   WHERE l.id_parametro_lote <= 8
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.familia_lote (id_familia, id_parametro_lote) VALUES
  (1, 1), (1, 5), (1, 6), (1, 7), (2, 1), (2, 7), (3, 2), (4, 3), (5, 4), (6, 1)
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.familia_materia_prima (id_familia, codigo_material) VALUES
  (1, 1001), (1, 1002), (1, 1003), (2, 1001), (3, 1001), (4, 1004), (5, 1002), (5, 1005), (6, 1001)
ON CONFLICT DO NOTHING;

INSERT INTO olven_pcp.parametro_balanca (id_parametro_balanca, codigo_empresa, nome_alias, utiliza_terminal_desossa) VALUES
  (1, 1, 'BALANÇA DESOSSA 01', 1), (2, 1, 'BALANÇA DESOSSA 02', 1), (3, 1, 'BALANÇA EMBALAGEM', 0)
ON CONFLICT DO NOTHING;

INSERT INTO olven_pcp.parametros (codigo_empresa, finaliza_ordem_automatico, usa_ordem_producao_generica,
  filtrar_ordem_venda_linha, localiza_materia_prima_desossa, dias_limite_prod_retroativa, lote_producao,
  percentual_variacao_peso, informar_layout_reprocesso, exibir_fator_ficha, relaciona_recepcao_com_op,
  exige_produto_materia_prima_op, imprime_lote_abate_testeira, controla_producao_terminal,
  certificado_recepcao_etiqueta, id_layout_exp, codigo_material) VALUES
  (1, 0, 1, 0, 1, 3, 1, 5, 1, 1, 1, 1, 0, 1, 1, 1, 1001),
  (2, 1, 0, 1, 0, 5, 1, 3, 0, 0, 0, 0, 0, 0, 0, 1, 1002)
ON CONFLICT DO NOTHING;

INSERT INTO olven_ven.parametro_exportacao (codigo_empresa, distribui_producao_encomendada) VALUES (1, 0), (2, 0)
ON CONFLICT DO NOTHING;

---------------------------------------------------------------------------------------------
-- Product lines, packaging, products
---------------------------------------------------------------------------------------------
INSERT INTO olven_ven.linha (sequencial_linha, codigo_linha, descricao, origem, produto_exportacao) VALUES
  (1, '01', 'CORTES BOVINOS RESFRIADOS', 'P', 0), (2, '02', 'MIÚDOS BOVINOS', 'M', 0),
  (3, '03', 'CARCAÇAS E QUARTOS', 'T', 0), (4, '04', 'EMBUTIDOS', 'E', 0), (5, '05', 'INDUSTRIALIZADOS', 'I', 0),
  (6, '06', 'CORTES EXPORTAÇÃO', 'P', 1), (9, '09', 'MATÉRIA-PRIMA', NULL, 0)
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.embalagem (id_embalagem, descricao, peso) VALUES
  (1, 'CAIXA PAPELÃO 20 KG', 0.850), (2, 'CAIXA PAPELÃO 10 KG', 0.520), (3, 'CAIXA EXPORTAÇÃO 25 KG', 1.100)
ON CONFLICT DO NOTHING;

INSERT INTO olven_pcp.grupo (id_grupo, id_familia, codigo_grupo, descricao, apuracao_rendimento, rendimento_padrao, sequencial_produto) VALUES
  (1, 1, 'TN', 'TRASEIRO NOBRE', 'R', 30, NULL),
  (2, 1, 'DT', 'DIANTEIRO', 'R', 25, NULL),
  (3, 1, 'RT', 'RETALHO E APARAS', 'D', 0, NULL),
  (4, 1, 'CT', 'CORTES DE TRASEIRO', 'P', NULL, NULL),
  (5, 2, 'TN', 'TRASEIRO NOBRE', 'R', 28, NULL)
ON CONFLICT DO NOTHING;

-- Products: code, description, line, unit, movement (A weighed / M typed), shelf life, weights.
INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, sequencial_linha,
  codigo_unidade_medida, codigo_almoxarifado, id_grupo, movimentacao_producao, forma_movimentacao, utiliza_pre_pesagem,
  dias_validade, calcula_validade_sobre, formato_padrao_data, peso_liquido, peso_bruto, quantidade_caixa_pallet,
  rendimento_padrao, registro_rotulo, fator_rastreabilidade_desossa, limite_peso_minimo, limite_peso_maximo,
  quantidade_minima_pecas, quantidade_maxima_pecas, id_embalagem, embalagem_individual, quantidade_embalagem,
  embalagem_coletiva, tara_gancheira, tara_carretilha, tara_vara, enderecar_automaticamente, id_endereco_almoxarifado,
  id_camara, id_idioma_etiqueta, id_layout_test_padrao, id_layout_etq_interna, id_layout_etq_pallet)
SELECT s, c::text, d, c, l, 'KG', a, g, mov, 'C', 0, val, 'E', 'DD/MM/YYYY', pl, pl + 0.9, 48, rend,
       'SIF/DIPOA ' || (1000 + s)::text || '/2024', 1, pl * 0.95, pl * 1.05, 1, 99, 1, 0.02, 10, 0.85, NULL, NULL, NULL,
       0, NULL, NULL, 1, lay, 2, 3
FROM (VALUES
  (1, 6001, 'PICANHA BOVINA RESFRIADA', 1, 1, 4, 'A', 45, 20.0, 3.2, 1),
  (2, 6002, 'ALCATRA BOVINA RESFRIADA', 1, 1, 4, 'A', 45, 20.0, 6.5, 1),
  (3, 6003, 'CONTRAFILÉ BOVINO RESFRIADO', 1, 1, 4, 'A', 45, 20.0, 5.8, 1),
  (4, 6004, 'PATINHO BOVINO RESFRIADO', 1, 1, 4, 'A', 45, 20.0, 4.9, 1),
  (5, 6005, 'ACÉM BOVINO RESFRIADO', 1, 1, NULL, 'A', 45, 20.0, 9.0, 1),
  (6, 6006, 'COSTELA BOVINA RESFRIADA', 1, 1, NULL, 'A', 45, 20.0, 11.0, 1),
  (7, 6007, 'MÚSCULO BOVINO RESFRIADO', 1, 1, NULL, 'M', 45, 20.0, 4.0, 1),
  (8, 6008, 'FRALDINHA BOVINA RESFRIADA', 1, 1, 4, 'A', 45, 10.0, 1.5, 1),
  (11, 6101, 'FÍGADO BOVINO CONGELADO', 2, 1, NULL, 'A', 365, 10.0, 1.4, 1),
  (12, 6102, 'CORAÇÃO BOVINO CONGELADO', 2, 1, NULL, 'A', 365, 10.0, 0.5, 1),
  (13, 6103, 'LÍNGUA BOVINA CONGELADA', 2, 1, NULL, 'M', 365, 10.0, 0.4, 1),
  (14, 6104, 'RABO BOVINO CONGELADO', 2, 1, NULL, 'A', 365, 10.0, 0.3, 1),
  (21, 6201, 'DIANTEIRO BOVINO COM OSSO', 3, 1, NULL, 'A', 10, 60.0, 38.0, 1),
  (22, 6202, 'TRASEIRO BOVINO COM OSSO', 3, 1, NULL, 'A', 10, 60.0, 48.0, 1),
  (23, 6203, 'PONTA DE AGULHA COM OSSO', 3, 1, NULL, 'A', 10, 30.0, 12.0, 1),
  (31, 6301, 'LINGUIÇA TOSCANA 5 KG', 4, 1, NULL, 'A', 60, 5.0, 100, 1),
  (32, 6302, 'LINGUIÇA CALABRESA DEFUMADA 2,5 KG', 4, 1, NULL, 'A', 90, 2.5, 100, 1),
  (33, 6303, 'SALSICHA HOT DOG 3 KG', 4, 1, NULL, 'M', 60, 3.0, 100, 1),
  (41, 6401, 'HAMBÚRGUER BOVINO 56 G (CX 36 UN)', 5, 1, NULL, 'A', 365, 2.016, 100, 1),
  (42, 6402, 'ALMÔNDEGA BOVINA 1 KG', 5, 1, NULL, 'A', 365, 1.0, 100, 1),
  (43, 6403, 'CARNE MOÍDA CONGELADA 500 G', 5, 1, NULL, 'A', 365, 0.5, 100, 1),
  (44, 6404, 'KAFTA BOVINA 400 G', 5, 1, NULL, 'M', 365, 0.4, 100, 1),
  (51, 6501, 'PICANHA BOVINA EXPORTAÇÃO UE', 6, 1, 4, 'A', 120, 25.0, 3.2, 4),
  (61, 6601, 'CHARQUE DIANTEIRO 5 KG', 3, 1, NULL, 'M', 120, 5.0, 60, 1)) v(s, c, d, l, a, g, mov, val, pl, rend, lay)
ON CONFLICT (sequencial_produto) DO NOTHING;
-- Raw materials as products (what deboning and the other lines consume).
INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, sequencial_linha,
  codigo_unidade_medida, codigo_almoxarifado, movimentacao_producao, dias_validade, peso_liquido, peso_bruto,
  id_idioma_etiqueta) VALUES
  (91, '1001', 'BOI CASADO (CARCAÇA BOVINA)', 1001, 9, 'KG', 3, 'A', 7, 270, 270, 1),
  (92, '1002', 'DIANTEIRO BOVINO', 1002, 9, 'KG', 3, 'A', 7, 110, 110, 1),
  (93, '1003', 'TRASEIRO BOVINO', 1003, 9, 'KG', 3, 'A', 7, 120, 120, 1),
  (94, '1004', 'CARCAÇA SUÍNA', 1004, 9, 'KG', 3, 'A', 7, 90, 90, 1),
  (95, '1005', 'RETALHO BOVINO', 1005, 9, 'KG', 3, 'A', 5, 20, 20, 1)
ON CONFLICT (sequencial_produto) DO NOTHING;
UPDATE olven_pcp.grupo SET sequencial_produto = 2 WHERE id_grupo = 1 AND sequencial_produto IS NULL;
UPDATE olven_pcp.grupo SET sequencial_produto = 5 WHERE id_grupo = 2 AND sequencial_produto IS NULL;
UPDATE olven_pcp.grupo SET sequencial_produto = 95 WHERE id_grupo = 3 AND sequencial_produto IS NULL;
UPDATE olven_pcp.grupo SET sequencial_produto = 2 WHERE id_grupo = 5 AND sequencial_produto IS NULL;
INSERT INTO olven_pcp.grupo_materia_prima (id_grupo, sequencial_produto) VALUES (1, 91), (2, 91), (3, 91), (1, 93), (2, 92), (5, 91)
ON CONFLICT DO NOTHING;

INSERT INTO olven_ven.produto_pcp (sequencial_produto, id_idioma)
  SELECT sequencial_produto, CASE WHEN sequencial_produto = 51 THEN 2 ELSE 1 END FROM olven_ven.produto
   WHERE sequencial_produto < 90
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.produto_registro_rotulo (sequencial_produto, codigo_empresa, registro_rotulo) VALUES
  (41, 2, 'SIF/DIPOA 4321/2023'), (42, 2, 'SIF/DIPOA 4322/2023')
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.composicao (id_composicao, sequencial_produto, sequencial_produto_filho, quantidade) VALUES
  (1, 92, 95, 0.15), (2, 93, 95, 0.10)
ON CONFLICT DO NOTHING;

-- Mixes of cuts and what one unit of each yields and consumes.
INSERT INTO olven_pcp.mix_corte (id_mix_corte, codigo_empresa, descricao) VALUES
  (1, 1, 'MIX CHURRASCO'), (2, 1, 'MIX CARNE DE PANELA'), (3, 1, 'MIX BIFE')
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.mix_corte_item (id_mix_corte_item, id_mix_corte, tipo, sequencial_produto, fator, id_processo) VALUES
  (1, 1, 'I', 1, 0.20, 2), (2, 1, 'I', 6, 0.50, 2), (3, 1, 'I', 8, 0.30, 2), (4, 1, 'M', 93, 1.10, 2),
  (5, 2, 'I', 5, 0.50, 2), (6, 2, 'I', 7, 0.50, 2), (7, 2, 'M', 92, 1.05, 2),
  (8, 3, 'I', 2, 0.40, 2), (9, 3, 'I', 3, 0.35, 2), (10, 3, 'I', 4, 0.25, 2), (11, 3, 'M', 93, 1.08, 2)
ON CONFLICT DO NOTHING;

---------------------------------------------------------------------------------------------
-- Technical sheets: per kg of product (FATOR 1), packaging and inputs; sausages and
-- industrialized products also list their raw material.
---------------------------------------------------------------------------------------------
INSERT INTO olven_pcp.ficha_tecnica (id_ficha_tecnica, codigo_empresa, descricao, tipo, sequencial_produto, id_cor, codigo_unidade_medida, fator)
  SELECT sequencial_produto, 1, 'FICHA ' || descricao, 'P', sequencial_produto, 1, 'KG', 1
    FROM olven_ven.produto WHERE sequencial_produto < 90
ON CONFLICT DO NOTHING;
-- A component sheet: the seasoning premix used by the sausages.
INSERT INTO olven_pcp.ficha_tecnica (id_ficha_tecnica, codigo_empresa, descricao, tipo, id_cor, codigo_unidade_medida, fator)
VALUES (900, 1, 'PRÉ-MISTURA DE TEMPEROS', 'C', 4, 'KG', 1)
ON CONFLICT DO NOTHING;
UPDATE olven_ven.produto SET id_ficha_tecnica = sequencial_produto WHERE sequencial_produto < 90 AND id_ficha_tecnica IS NULL;

INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, id_ficha_tecnica_item_pai, tipo, sequencia,
  descricao, id_ficha_tecnica_componente, codigo_material, especie, quantidade, codigo_unidade_medida, id_processo,
  permite_alteracao, requisicao)
SELECT f.id_ficha_tecnica * 100 + c.seq, f.id_ficha_tecnica, NULL, 'M', c.seq, NULL, NULL, c.material, c.especie, c.qtd,
       c.und, c.proc, c.altera, CASE WHEN c.especie = 'M' THEN 0 ELSE 1 END
  FROM olven_pcp.ficha_tecnica f
  JOIN olven_ven.produto p ON p.sequencial_produto = f.sequencial_produto
  JOIN (VALUES
    -- line, seq, material, kind, quantity per kg, unit, process, may change
    (1, 1, 3001, 'E', 0.050, 'UN', 4, 0), (1, 2, 3002, 'E', 0.250, 'UN', 3, 1), (1, 3, 3003, 'E', 0.050, 'UN', 4, 1),
    (6, 1, 3001, 'E', 0.040, 'UN', 4, 0), (6, 2, 3002, 'E', 0.250, 'UN', 3, 1), (6, 3, 3003, 'E', 0.040, 'UN', 4, 1),
    (2, 1, 3001, 'E', 0.100, 'UN', 9, 0), (2, 2, 3003, 'E', 0.100, 'UN', 9, 1),
    (3, 1, 3004, 'E', 0.200, 'MT', 10, 1),
    (4, 1, 1004, 'M', 0.950, 'KG', 5, 0), (4, 2, 4001, 'I', 0.020, 'KG', 5, 1), (4, 3, 4002, 'I', 0.012, 'KG', 5, 1),
    (4, 4, 4003, 'I', 0.300, 'MT', 6, 0), (4, 5, 4004, 'I', 0.002, 'KG', 5, 0), (4, 6, 3001, 'E', 0.200, 'UN', 7, 0),
    (5, 1, 1002, 'M', 0.850, 'KG', 5, 0), (5, 2, 4001, 'I', 0.015, 'KG', 11, 1), (5, 3, 4005, 'I', 0.050, 'KG', 11, 1),
    (5, 4, 3001, 'E', 0.250, 'UN', 8, 0), (5, 5, 3005, 'E', 0.500, 'UN', 11, 1)
  ) c(linha, seq, material, especie, qtd, und, proc, altera) ON c.linha = p.sequencial_linha
ON CONFLICT DO NOTHING;
-- The sausages' seasoning as a component sheet hanging from their sheets.
INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia, descricao,
  codigo_material, especie, quantidade, codigo_unidade_medida) VALUES
  (90001, 900, 'M', 1, NULL, 4001, 'I', 0.60, 'KG'), (90002, 900, 'M', 2, NULL, 4002, 'I', 0.40, 'KG')
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item, id_ficha_tecnica, tipo, sequencia, descricao,
  id_ficha_tecnica_componente, quantidade, codigo_unidade_medida)
  SELECT f.id_ficha_tecnica * 100 + 9, f.id_ficha_tecnica, 'C', 9, 'PRÉ-MISTURA', 900, 0.01, 'KG'
    FROM olven_pcp.ficha_tecnica f JOIN olven_ven.produto p ON p.sequencial_produto = f.sequencial_produto
   WHERE p.sequencial_linha = 4
ON CONFLICT DO NOTHING;
-- Cellulose casing may replace natural casing.
INSERT INTO olven_pcp.ficha_tecnica_item_sub (id_ficha_tecnica_item, codigo_material)
  SELECT id_ficha_tecnica_item, 4006 FROM olven_pcp.ficha_tecnica_item WHERE codigo_material = 4003 AND id_ficha_tecnica < 900
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.ficha_tecnica_processo (id_ficha_tecnica, id_processo, ordem)
  SELECT DISTINCT id_ficha_tecnica, id_processo, id_processo FROM olven_pcp.ficha_tecnica_item
   WHERE id_processo IS NOT NULL AND id_ficha_tecnica < 900
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.ficha_tecnica_unidade (id_ficha_tecnica, codigo_unidade_medida, fator)
  SELECT id_ficha_tecnica, 'CX', 20 FROM olven_pcp.ficha_tecnica WHERE id_ficha_tecnica < 90
ON CONFLICT DO NOTHING;
-- Accounts of inputs for lines without a consumption account of their own: packaging, raw
-- material and, for everything else, inputs.
INSERT INTO olven_pcp.conta_contabil_insumo (id_conta_contabil_insumo, codigo_empresa, codigo_material, codigo_objeto_custo,
  codigo_conta_contabil)
  SELECT 1, 1, NULL::numeric, NULL::numeric, 3002
  UNION ALL SELECT codigo_material, 1, codigo_material, NULL, CASE tipo_material WHEN 'E' THEN 3001 ELSE 3003 END
    FROM olven_mat.material WHERE tipo_material IN ('E', 'M') AND codigo_material < 90000
ON CONFLICT DO NOTHING;

-- Stock of packaging and inputs (sodium nitrite has run out).
INSERT INTO olven_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, quantidade)
  SELECT 1, 2, codigo_material, CASE codigo_material WHEN 4004 THEN 0 WHEN 4003 THEN 15000 ELSE 5000 END
    FROM olven_mat.material WHERE tipo_material IN ('E', 'I')
  UNION ALL SELECT 1, 3, codigo_material, 20000 FROM olven_mat.material WHERE tipo_material = 'M'
ON CONFLICT DO NOTHING;

---------------------------------------------------------------------------------------------
-- Livestock: species, ranchers, farms, destinations, purchases, slaughter lots and carcasses
---------------------------------------------------------------------------------------------
INSERT INTO olven_pec.especie_gado (id_especie_gado, descricao, codigo_material_recebimento, sequencial_produto) VALUES
  (1, 'BOVINO MACHO', 1001, 91), (2, 'BOVINO FÊMEA', 1001, 91), (3, 'SUÍNO', 1004, 94)
ON CONFLICT DO NOTHING;
INSERT INTO olven_pec.pecuarista (id_pecuarista, codigo_pecuarista, nome, id_entidade) VALUES
  (1, 2001, 'JOÃO BATISTA DE OLIVEIRA', 6), (2, 2002, 'MARIA APARECIDA SOUZA', 7), (3, 2003, 'ANTÔNIO CARLOS FERREIRA', 8)
ON CONFLICT DO NOTHING;
INSERT INTO olven_pec.propriedade_rural (id_propriedade_rural, nome, municipio, uf, id_pecuarista) VALUES
  (1, 'FAZENDA SANTA RITA', 'Jaciara', 'MT', 1), (2, 'FAZENDA BOA ESPERANÇA', 'Pedra Preta', 'MT', 2),
  (3, 'SÍTIO TRÊS IRMÃOS', 'Itiquira', 'MT', 3)
ON CONFLICT DO NOTHING;
INSERT INTO olven_pec.destino_abate (id_destino_abate, sigla, descricao, tipo_destino, ativo, prioridade, data_abate,
  exige_controle_contra_marca, controle_lote_por_op, qtde_maxima_kg_lote, utiliza_coleta_lote, coleta_primeira_caixa_lote,
  coleta_aleatoria_caixa_lote, coleta_ultima_caixa_lote, qtde_caixa_coleta_lote) VALUES
  (1, 'MI', 'MERCADO INTERNO', 'P', 1, 1, 0, 0, 0, NULL, 0, 0, 0, 0, 0),
  (2, 'UE', 'UNIÃO EUROPEIA (COTA HILTON)', 'P', 1, 2, 1, 0, 1, 1000, 1, 1, 1, 1, 3),
  (3, 'CHN', 'CHINA', 'P', 1, 3, 1, 1, 0, NULL, 0, 0, 0, 0, 0),
  (4, 'HAL', 'HALAL - ORIENTE MÉDIO', 'P', 1, 4, 0, 0, 0, NULL, 0, 0, 0, 0, 0),
  (5, 'RUS', 'RÚSSIA (SUSPENSO)', 'P', 0, 5, 0, 0, 0, NULL, 0, 0, 0, 0, 0)
ON CONFLICT DO NOTHING;
INSERT INTO olven_pec.parametros (codigo_empresa, habilitado_ue, hora_inicio_abate, abates_hora) VALUES
  (1, 0, '06:00', 60), (2, 0, NULL, NULL)
ON CONFLICT DO NOTHING;

-- Cattle purchases of the last days, received by the slaughter line.
INSERT INTO olven_pec.ordem_compra_gado (id_ordem_compra_gado, codigo_empresa, id_linha_producao, id_entidade, id_pecuarista,
  id_propriedade_rural, nota_entrada, rastreado, data)
  SELECT n, 1, 2, 6 + (n % 3), 1 + (n % 3), 1 + (n % 3), 50000 + n, (n % 2), pg_temp.dia(-7 + n / 3)
    FROM generate_series(1, 24) n
ON CONFLICT DO NOTHING;
INSERT INTO olven_pec.item_ordem_compra_gado (id_item_ordem_compra_gado, id_ordem_compra_gado, id_especie_gado, quantidade, quantidade_recebida)
  SELECT n, n, CASE WHEN n % 4 = 0 THEN 2 ELSE 1 END, 40 + (n * 7) % 30, 40 + (n * 7) % 30 FROM generate_series(1, 24) n
ON CONFLICT DO NOTHING;
-- Three slaughter lots a day from six days ago to the day after tomorrow.
INSERT INTO olven_pec.lote_abate (id_lote_abate, codigo_empresa, id_ordem_compra_gado, numero_lote, data_abate, sequencia,
  id_destino_abate, id_propriedade_rural, observacao)
  SELECT n, 1, n, 1 + (n - 1) % 3, pg_temp.dia(-6 + (n - 1) / 3), 1 + (n - 1) % 3,
         CASE WHEN n % 5 = 0 THEN 2 ELSE 1 END, 1 + (n % 3), CASE WHEN n % 7 = 0 THEN 'Lote com animais de descarte' END
    FROM generate_series(1, 24) n
ON CONFLICT DO NOTHING;
INSERT INTO olven_pec.lote_abate_curral (id_lote_abate_curral, id_lote_abate, id_item_ordem_compra_gado, curral, quantidade)
  SELECT n, n, n, 'C' || lpad((1 + n % 12)::text, 2, '0'), 40 + (n * 7) % 30 FROM generate_series(1, 24) n
ON CONFLICT DO NOTHING;
INSERT INTO olven_pec.carcaca_pesagem (id_carcaca_pesagem, id_lote_abate, id_especie_gado, codigo_almoxarifado, numero, peso1, peso2, data_pesagem)
  SELECT n, 1 + (n - 1) / 10, 1, 3, n, 128 + (n * 13) % 25, 126 + (n * 11) % 25, pg_temp.dia(-6 + (n - 1) / 30)
    FROM generate_series(1, 120) n
ON CONFLICT DO NOTHING;

---------------------------------------------------------------------------------------------
-- Sales orders, receptions, notes
---------------------------------------------------------------------------------------------
INSERT INTO olven_ven.forma_pagamento_exportacao (id_forma_pagamento_exportacao, descricao, percentual_adiantamento) VALUES
  (1, '30% ANTECIPADO, SALDO CONTRA DOCUMENTOS', 30)
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao, codigo_cliente, id_destino_abate, id_pais,
  referencia_cliente, referencia_frigorifico, situacao_conclusao_expedicao, pre_pagamento, id_forma_pagamento_exportacao, data_emissao) VALUES
  (1, 1, 'OV 1/2025 - BOM PREÇO - CORTES RESFRIADOS', 1001, 1, 1, 'PED-8812', 'VV-0001', 0, NULL, NULL, pg_temp.dia(-20)),
  (2, 1, 'OV 2/2025 - GLOBAL MEAT - PICANHA UE', 1003, 2, 2, 'GMT-2025-114', 'VV-EXP-0002', 0, 'P', 1, pg_temp.dia(-15)),
  (3, 1, 'OV 3/2025 - GLOBAL MEAT - CHINA', 1003, 3, 3, 'GMT-2025-131', 'VV-EXP-0003', 0, 'F', 1, pg_temp.dia(-10)),
  (4, 1, 'OV 4/2025 - CARNES CENTRAL - EXPEDIDA', 1002, 1, 1, 'CC-331', 'VV-0004', 1, NULL, NULL, pg_temp.dia(-30))
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.ordem_venda_item (id_ordem_venda_item, id_ordem_venda, sequencial_produto, quantidade, tipo_unidade,
  valor_unitario, layout_testeira, layout_interna) VALUES
  (1, 1, 1, 2000, 'P', 69.90, NULL, NULL), (2, 1, 2, 3000, 'P', 42.50, NULL, NULL), (3, 1, 6, 5000, 'P', 24.90, NULL, NULL),
  (4, 2, 51, 800, 'P', 14.20, 4, 2),
  (5, 3, 3, 6000, 'P', 9.80, 1, NULL), (6, 3, 11, 4000, 'P', 3.10, NULL, NULL),
  (7, 4, 1, 500, 'P', 68.00, NULL, NULL)
ON CONFLICT DO NOTHING;
-- Advances paid: 30% of what the UE order's production is worth, and 30% of the whole Chinese
-- contract.
INSERT INTO olven_fin.ordem_pagamento_item (id_ordem_pagamento_item, id_ordem_venda, tipo, total_valor_vinculado) VALUES
  (1, 2, 'A', 3408.00), (2, 3, 'A', 21360.00)
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.ordem_venda_contra_marca (id_ordem_venda_contra_marca, id_ordem_venda, contra_marca) VALUES
  (1, 3, 'GM-SHANGHAI-01'), (2, 3, 'GM-QINGDAO-02')
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.ordem_venda_contra_marca_item (id_ov_contra_marca_item, id_ordem_venda_contra_marca, id_ordem_venda_item, quantidade) VALUES
  (1, 1, 5, 3500), (2, 2, 5, 2500), (3, 1, 6, 4000)
ON CONFLICT DO NOTHING;

INSERT INTO olven_ven.recepcao_produto (id_recepcao_produto, codigo_empresa, id_entidade, id_pecuarista, data_recepcao,
  nota_entrada, tipo_certificado, certificado_sanitario, utiliza_rastreabilidade_abate, tipo_rastreabilidade) VALUES
  (1, 1, 5, NULL, pg_temp.dia(-3), 70011, 'CSI', 'CSI-2025/04471', 0, NULL),
  (2, 1, 5, NULL, pg_temp.dia(-1), 70012, 'GTA', 'GTA-MT-889120', 1, 'P'),
  (3, 2, 4, NULL, pg_temp.dia(-2), 70013, NULL, '0877-2025', 0, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.item_recepcao_produto (id_item_recepcao_produto, id_recepcao_produto, sequencial_produto, quantidade, peso) VALUES
  (1, 1, 92, 40, 4400), (2, 2, 93, 30, 3600), (3, 3, 92, 20, 2200)
ON CONFLICT DO NOTHING;
INSERT INTO olven_pcp.recepcao_item_rastreado (id_recepcao_item_rastreado, id_recepcao_produto, sequencial_produto, sif,
  tipo_documento, documento, data_producao, data_validade, lote, ignorar_recepcao) VALUES
  (1, 2, 93, '2202', 'CSN', 'CSN-55123', pg_temp.dia(-2), pg_temp.dia(5), 'L2202-118', 0),
  (2, 2, 93, '2202', 'CSN', 'CSN-55124', pg_temp.dia(-2), pg_temp.dia(5), 'L2202-119', 0)
ON CONFLICT DO NOTHING;

INSERT INTO olven_ven.categoria_pedido (sequencial_categoria_pedido, descricao, codigo_modelo, beneficiamento_externo) VALUES
  (1, 'VENDA DE PRODUÇÃO', '55', 0), (2, 'REMESSA PARA INDUSTRIALIZAÇÃO POR ENCOMENDA', '55', 1)
ON CONFLICT DO NOTHING;
INSERT INTO olven_mat.categoria_entrada (sequencial_categoria_entrada, descricao, codigo_modelo) VALUES
  (1, 'COMPRA PARA INDUSTRIALIZAÇÃO', '55'), (2, 'RETORNO DE INDUSTRIALIZAÇÃO POR ENCOMENDA', '55')
ON CONFLICT DO NOTHING;
INSERT INTO olven_ven.pedido (id_pedido, codigo_empresa, codigo_cliente, sequencial_categoria_pedido, data_pedido) VALUES
  (1, 1, 1004, 2, pg_temp.dia(-6)), (2, 1, 1004, 2, pg_temp.dia(-2))
ON CONFLICT DO NOTHING;
INSERT INTO olven_nfe.nota_fiscal (sequencial_nota_fiscal, codigo_empresa, numero, serie, codigo_modelo, forma_emissao, data_emissao) VALUES
  (1, 1, 18801, '1', '55', 1, pg_temp.dia(-6)), (2, 1, 18845, '1', '55', 1, pg_temp.dia(-2)),
  (3, 1, 3310, '2', '55', 1, pg_temp.dia(-1))
ON CONFLICT DO NOTHING;
INSERT INTO olven_nfe.item_nota (id_item_nota, sequencial_nota_fiscal, codigo_material, quantidade, unidade_medida, cfop, tipo_retorno_producao_externa) VALUES
  (1, 1, 1002, 2200, 'KG', '5901', NULL), (2, 2, 1002, 1800, 'KG', '5901', NULL),
  (3, 3, 6601, 1320, 'KG', '1902', 'MP'), (4, 3, 4001, 240, 'KG', '1902', 'IS'), (5, 3, 6601, 1, 'UN', '1124', 'SV')
ON CONFLICT DO NOTHING;
INSERT INTO olven_mat.nota_saida (sequencial_nota_saida, codigo_empresa, codigo_cliente, id_pedido, sequencial_categoria_pedido,
  sequencial_nota_fiscal, especie, serie, nota_saida, situacao, data_emissao, data_saida) VALUES
  (1, 1, 1004, 1, 2, 1, 'NFE', '1', 18801, 'I', pg_temp.dia(-6), pg_temp.dia(-6)),
  (2, 1, 1004, 2, 2, 2, 'NFE', '1', 18845, 'I', pg_temp.dia(-2), pg_temp.dia(-2))
ON CONFLICT DO NOTHING;
INSERT INTO olven_mat.nota_entrada (sequencial_nota_entrada, codigo_empresa, codigo_fornecedor, sequencial_categoria_entrada,
  sequencial_nota_fiscal, especie, serie, nota_entrada, situacao, data_emissao, data_entrada) VALUES
  (1, 1, 2001, 2, 3, 'NFE', '2', 3310, 'F', pg_temp.dia(-1), pg_temp.dia(-1)),
  (2, 1, 2002, 1, NULL, 'NFE', '1', 98812, 'F', pg_temp.dia(-3), pg_temp.dia(-3))
ON CONFLICT DO NOTHING;

INSERT INTO olven_pcp.lote_separacao (id_lote_separacao, codigo_empresa, descricao, peso_limite_lote, situacao) VALUES
  (1, 1, 'SEPARAÇÃO UE 01', 1000, 'A'), (2, 1, 'SEPARAÇÃO UE 02', 1000, 'A')
ON CONFLICT DO NOTHING;

---------------------------------------------------------------------------------------------
-- Production orders around today. Stage of each order:
--   FECH closed for stock and cost, CONS ended with consumption finalized, ENC ended,
--   PROD producing now, PAUS paused, LIB released and waiting, DIG being typed,
--   APR reprocessing awaiting approval, CANC cancelled. A null day is a generic order.
---------------------------------------------------------------------------------------------
CREATE TEMP TABLE demo_op ON COMMIT DROP AS
SELECT v.id, v.linha, l.codigo_empresa, l.tipo_processo, v.familia, v.dia, v.estagio, v.operacao, v.descricao,
       v.cabecas::numeric AS cabecas, v.mae,
       CASE WHEN v.dia IS NULL THEN NULL ELSE pg_temp.dia(v.dia) END AS data_programacao,
       CASE v.estagio WHEN 'FECH' THEN 'C' WHEN 'CONS' THEN 'C' WHEN 'ENC' THEN 'C' WHEN 'PAUS' THEN 'P'
                      WHEN 'APR' THEN 'W' WHEN 'CANC' THEN 'X' ELSE 'A' END AS situacao,
       CASE l.tipo_processo WHEN 'D' THEN 'P' ELSE l.tipo_processo END AS origem,
       v.estagio IN ('FECH', 'CONS', 'ENC', 'PROD', 'PAUS') AS produziu,
       v.estagio IN ('FECH', 'CONS', 'ENC') AS encerrada
  FROM (VALUES
    -- id, line, family, day, stage, operation, description, heads (or planned units), mother
    (1, 1, 1, -10, 'FECH', 'P', 'DESOSSA BOI MACHO - CORTES RESFRIADOS MERCADO INTERNO', 80, NULL),
    (2, 1, 2, -8, 'FECH', 'P', 'DESOSSA NOVILHAS - CORTES PARA AÇOUGUES', 60, NULL),
    (3, 1, 1, -7, 'ENC', 'C', 'RECLASSIFICAÇÃO DE TRASEIRO EM CORTES NOBRES', 20, NULL),
    (4, 1, 1, -6, 'CONS', 'P', 'DESOSSA BOI MACHO - PEDIDO BOM PREÇO', 90, NULL),
    (5, 1, 1, -4, 'ENC', 'P', 'DESOSSA BOI MACHO - CORTES RESFRIADOS', 85, NULL),
    (6, 1, 2, -2, 'ENC', 'R', 'REPROCESSO DE CORTES COM EMBALAGEM VIOLADA', 10, NULL),
    (7, 1, 1, 0, 'PROD', 'P', 'DESOSSA BOI MACHO - PRODUÇÃO DO DIA', 90, NULL),
    (8, 1, 2, 0, 'PAUS', 'P', 'DESOSSA NOVILHAS - PARADA PARA MANUTENÇÃO', 40, NULL),
    (9, 1, 1, 1, 'LIB', 'P', 'DESOSSA BOI MACHO - TRASEIRO', 70, 1),
    (10, 1, 1, 1, 'DIG', 'P', 'DESOSSA BOI MACHO - DIANTEIRO', 70, 1),
    (11, 1, 1, 2, 'DIG', 'P', 'DESOSSA BOI MACHO - CORTES CHINA', 80, NULL),
    (12, 1, 1, 3, 'DIG', 'P', 'DESOSSA BOI MACHO - PICANHA EXPORTAÇÃO UE', 40, NULL),
    (13, 1, 2, 5, 'APR', 'R', 'REPROCESSO DE COSTELA CONGELADA', 15, NULL),
    (14, 1, 1, 1, 'CANC', 'P', 'DESOSSA CANCELADA - FALTA DE GADO', 50, NULL),
    (15, 1, 1, NULL, 'DIG', 'P', 'DESOSSA GENÉRICA - CORTES PARA ESTOQUE', 30, NULL),
    (16, 1, 2, NULL, 'DIG', 'P', 'DESOSSA GENÉRICA - NOVILHAS', 20, NULL),
    (21, 2, 3, -5, 'FECH', 'P', 'ABATE E MIÚDOS DO DIA', 180, NULL),
    (22, 2, 3, -3, 'ENC', 'P', 'ABATE E MIÚDOS DO DIA', 170, NULL),
    (23, 2, 3, -1, 'ENC', 'P', 'ABATE E MIÚDOS DO DIA', 175, NULL),
    (24, 2, 3, 0, 'PROD', 'P', 'ABATE E MIÚDOS DO DIA', 190, NULL),
    (25, 2, 3, 1, 'LIB', 'P', 'ABATE E MIÚDOS DO DIA', 160, NULL),
    (26, 2, 3, 2, 'DIG', 'P', 'ABATE E MIÚDOS DO DIA', 160, NULL),
    (31, 3, 6, -4, 'FECH', 'P', 'QUARTEIO DE CARCAÇAS PARA EXPEDIÇÃO', 30, NULL),
    (32, 3, 6, -1, 'ENC', 'P', 'QUARTEIO DE CARCAÇAS - CASA DE CARNES', 25, NULL),
    (33, 3, 6, 0, 'PROD', 'P', 'QUARTEIO DE CARCAÇAS DO DIA', 30, NULL),
    (34, 3, 6, 1, 'DIG', 'P', 'QUARTEIO DE CARCAÇAS', 20, NULL),
    (41, 4, 4, -9, 'FECH', 'P', 'LINGUIÇA TOSCANA E CALABRESA', 3000, NULL),
    (42, 4, 4, -3, 'ENC', 'P', 'LINGUIÇAS - PRODUÇÃO EM ELABORAÇÃO', 2500, NULL),
    (43, 4, 4, 0, 'PROD', 'P', 'LINGUIÇAS E SALSICHAS DO DIA', 2800, NULL),
    (44, 4, 4, 2, 'DIG', 'P', 'SALSICHA HOT DOG', 1500, NULL),
    (45, 4, 4, 4, 'APR', 'R', 'REPROCESSO DE LINGUIÇA COM TRIPA ROMPIDA', 300, NULL),
    (51, 5, 5, -2, 'FECH', 'P', 'HAMBÚRGUER E ALMÔNDEGA', 4000, NULL),
    (52, 5, 5, -1, 'ENC', 'P', 'CARNE MOÍDA E KAFTA', 3500, NULL),
    (53, 5, 5, 0, 'PROD', 'P', 'HAMBÚRGUER BOVINO - TURNOS 1 E 2', 5000, NULL),
    (54, 5, 5, 0, 'PROD', 'P', 'ALMÔNDEGA BOVINA - TURNO 1', 2000, NULL),
    (55, 5, 5, 0, 'LIB', 'P', 'KAFTA BOVINA - TURNO 3', 1200, NULL),
    (56, 5, 5, 1, 'LIB', 'P', 'HAMBÚRGUER BOVINO - REDE BOM PREÇO', 3000, 2),
    (57, 5, 5, 1, 'DIG', 'P', 'CARNE MOÍDA - REDE BOM PREÇO', 2500, 2),
    (58, 5, 5, 2, 'DIG', 'P', 'ALMÔNDEGA BOVINA', 2000, NULL),
    (61, 6, 1, -6, 'ENC', 'P', 'CHARQUE POR ENCOMENDA - CHARQUEADAS PANTANAL', 2200, NULL),
    (62, 6, 1, 0, 'PROD', 'P', 'CHARQUE POR ENCOMENDA - SEGUNDA REMESSA', 1800, NULL),
    (71, 7, 1, -1, 'ENC', 'P', 'DESOSSA POR MIX - CHURRASCO E BIFE', 60, NULL),
    (72, 7, 1, 1, 'DIG', 'P', 'DESOSSA POR MIX - CARNE DE PANELA', 50, NULL),
    (81, 21, 5, 0, 'PROD', 'P', 'HAMBÚRGUER RIO VERDE', 3000, NULL),
    (82, 21, 5, 1, 'DIG', 'P', 'ALMÔNDEGA RIO VERDE', 1500, NULL)
  ) v(id, linha, familia, dia, estagio, operacao, descricao, cabecas, mae)
  JOIN olven_pcp.linha_producao l ON l.id_linha_producao = v.linha
 WHERE NOT (SELECT sim FROM demo_ja_semeado);

-- Mother orders grouping orders of one line, day and family.
INSERT INTO olven_pcp.tabela_pcp_mae (id_tabela_pcp_mae, codigo_empresa, descricao, id_linha_producao, data_programacao,
  id_familia, data_criacao, usuario_criacao)
  SELECT DISTINCT ON (mae) mae, codigo_empresa,
         CASE mae WHEN 1 THEN 'DESOSSA DE AMANHÃ - BOI MACHO' ELSE 'INDUSTRIALIZADOS PARA A REDE BOM PREÇO' END,
         linha, data_programacao, familia, pg_temp.dia(-1) + interval '15 hours', 'PLANEJADOR'
    FROM demo_op WHERE mae IS NOT NULL ORDER BY mae, id
ON CONFLICT DO NOTHING;

INSERT INTO olven_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, situacao, prioridade, origem, descricao, operacao,
  justificativa_reprocesso, data_abertura, data_criacao, data_programacao, data_encerramento, data_fechamento,
  usuario_fechamento, data_finalizacao_consumo, usuario_finalizacao_consumo, finaliza_ordem_automatico, id_familia,
  quantidade, id_linha_producao, id_ordem_venda, lote_abate_etiqueta, turno1, turno2, turno3, turno4, ativa_entrada,
  ativa_saida, id_entidade_terceira, liberado, data_liberado, usuario_liberado, id_recepcao_produto, id_tabela_pcp_mae,
  producao_conjunta)
SELECT o.id, o.codigo_empresa, o.situacao,
       row_number() OVER (PARTITION BY o.linha ORDER BY o.dia NULLS LAST, o.id),
       o.origem, o.descricao, o.operacao,
       CASE WHEN o.operacao = 'R' THEN 'Produto devolvido pelo cliente com embalagem danificada; carne íntegra, reembalar.' END,
       coalesce(o.data_programacao, pg_temp.dia(-2)) - interval '3 days' + interval '8 hours' + (o.id % 7) * interval '11 minutes',
       coalesce(o.data_programacao, pg_temp.dia(-2)) - interval '3 days' + interval '8 hours' + (o.id % 7) * interval '11 minutes',
       o.data_programacao,
       CASE WHEN o.encerrada THEN o.data_programacao + interval '17 hours 30 minutes' END,
       CASE WHEN o.estagio = 'FECH' THEN o.data_programacao + interval '1 day 9 hours' END,
       CASE WHEN o.estagio = 'FECH' THEN 'SUPERVISOR' END,
       CASE WHEN o.estagio IN ('FECH', 'CONS') THEN o.data_programacao + interval '1 day' END,
       CASE WHEN o.estagio IN ('FECH', 'CONS') THEN 'PLANEJADOR' END,
       0, o.familia, o.cabecas, o.linha,
       CASE WHEN o.id IN (4, 56, 57) THEN 1 WHEN o.id = 11 THEN 3 END,
       CASE WHEN o.linha = 1 AND o.id NOT IN (3, 6, 13) THEN 1 ELSE 0 END,
       CASE WHEN o.tipo_processo = 'I' AND o.id <> 55 THEN 1 ELSE 0 END,
       CASE WHEN o.id IN (53, 56, 57) THEN 1 ELSE 0 END,
       CASE WHEN o.id = 55 THEN 1 ELSE 0 END,
       0,
       CASE WHEN o.estagio = 'PROD' THEN 1 ELSE 0 END,
       CASE WHEN o.estagio = 'PROD' AND o.tipo_processo = 'I' AND o.id <> 54 THEN 1 ELSE 0 END,
       CASE WHEN o.linha = 6 THEN 4 END,
       CASE WHEN o.estagio IN ('FECH', 'CONS', 'ENC', 'PROD', 'PAUS', 'LIB') THEN 1 ELSE 0 END,
       CASE WHEN o.estagio IN ('FECH', 'CONS', 'ENC', 'PROD', 'PAUS', 'LIB') THEN o.data_programacao - interval '1 day' + interval '16 hours' END,
       CASE WHEN o.estagio IN ('FECH', 'CONS', 'ENC', 'PROD', 'PAUS', 'LIB') THEN 'PLANEJADOR' END,
       CASE WHEN o.linha = 7 THEN 1 END,
       o.mae,
       CASE WHEN o.linha = 5 THEN 1 ELSE 0 END
  FROM demo_op o;

-- Products each order makes: four cuts on deboning (the sales orders' products where the order
-- serves one), offal, quarters, sausages, two industrialized products, jerked beef.
CREATE TEMP TABLE demo_item ON COMMIT DROP AS
SELECT o.id * 10 + p.k AS id_item, o.*, p.produto, p.k,
       pr.movimentacao_producao AS movimentacao, pr.dias_validade, pr.registro_rotulo, pr.peso_liquido,
       CASE WHEN o.tipo_processo = 'I' THEN 'U' ELSE 'P' END AS tipo_unidade,
       CASE WHEN o.tipo_processo = 'I' THEN round(o.cabecas / pr.peso_liquido / 2)
            WHEN o.tipo_processo IN ('E', 'B') THEN round(o.cabecas * (0.35 + 0.1 * p.k))
            WHEN o.id = 12 THEN 800
            ELSE round(o.cabecas * (18 + 9 * p.k)) END AS quantidade_produzir,
       CASE o.tipo_processo WHEN 'D' THEN 3 WHEN 'M' THEN 9 WHEN 'T' THEN 10 WHEN 'E' THEN 6 WHEN 'I' THEN 11 ELSE 4 END AS processo,
       CASE WHEN o.operacao = 'R' THEN 5 WHEN o.operacao = 'C' THEN 6
            ELSE CASE o.tipo_processo WHEN 'M' THEN 2 WHEN 'E' THEN 3 WHEN 'I' THEN 4 ELSE 1 END END AS lote
  FROM demo_op o
  JOIN LATERAL (
    SELECT k, produto FROM unnest(
      CASE
        WHEN o.id = 12 THEN ARRAY[51]
        WHEN o.id = 11 THEN ARRAY[3, 4, 5]
        WHEN o.tipo_processo = 'D' AND o.linha = 7 THEN ARRAY[1, 2, 3, 6, 8]
        WHEN o.tipo_processo = 'D' AND o.id % 2 = 0 THEN ARRAY[1, 2, 3, 6]
        WHEN o.tipo_processo = 'D' THEN ARRAY[4, 5, 7, 8]
        WHEN o.tipo_processo = 'M' THEN ARRAY[11, 12, 13, 14]
        WHEN o.tipo_processo = 'T' THEN ARRAY[21, 22, 23]
        WHEN o.tipo_processo = 'E' AND o.operacao = 'R' THEN ARRAY[31]
        WHEN o.tipo_processo = 'E' THEN ARRAY[31, 32, 33]
        WHEN o.tipo_processo = 'I' THEN ARRAY[41 + o.id % 4, 41 + (o.id + 1) % 4]
        ELSE ARRAY[61] END) WITH ORDINALITY AS u(produto, k)) p ON true
  JOIN olven_ven.produto pr ON pr.sequencial_produto = p.produto;

INSERT INTO olven_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp, id_parametro_lote, codigo_empresa, id_idioma,
  id_layout_exp, sequencial_produto, contra_marca, situacao, data_producao, dias_congelamento, limite_minimo_peso,
  limite_maximo_peso, tara_embalagem, percentual_variacao_embalagem, tara_ordem_producao, qtd_minima_pecas,
  qtd_maxima_pecas, quantidade_caixas_pa, quantidade_produzir, tipo_unidade_medida, valor_unitario_dolar,
  especificacao_produto, inicio_producao, tolerancia, rastreabilidade, data_etiqueta, formato_data_etiqueta,
  imprime_validade, imprime_data_producao, id_layout_exp_reprocesso, data_abate, sexo, id_ordem_venda, percentual_desossa,
  observacao, imprime_rastreabilidade, sif, registro_rotulo, fator_rastreabilidade_desossa, codigo_logistica,
  imprimir_data_abate_reprocesso, id_layout_etq_interna, prioridade_producao, id_layout_exp_secundario,
  id_layout_etq_interna_sec, imprime_etiqueta_pallet, quantidade_produzida_pallet, unidade_produzida_pallet,
  enderecar_automaticamente, id_endereco_almoxarifado, id_processo, id_layout_etiqueta_pallet,
  gera_consumo_auto_op_destino, id_linha_producao_destino, id_processo_destino, turno1, turno2, turno3, turno4,
  pallet_distinto, dias_validade, id_ov_contra_marca_item, quantidade_produzida, pecas_produzidas, id_turno_producao)
SELECT i.id_item, i.id, i.lote, i.codigo_empresa, CASE WHEN i.produto = 51 THEN 2 ELSE 1 END,
       CASE WHEN i.produto = 51 THEN 4 ELSE 1 END, i.produto,
       CASE WHEN i.id = 11 AND i.produto = 3 THEN 'GM-SHANGHAI-01' END,
       CASE WHEN i.situacao IN ('C', 'P') THEN i.situacao ELSE 'A' END,
       i.data_programacao, CASE WHEN i.tipo_processo IN ('M', 'I') THEN 2 ELSE 0 END,
       round(i.peso_liquido * 0.95, 3), round(i.peso_liquido * 1.05, 3), NULL, 5, NULL, 1, 99,
       CASE WHEN i.tipo_unidade = 'U' THEN i.quantidade_produzir END, i.quantidade_produzir, i.tipo_unidade,
       CASE WHEN i.produto = 51 THEN 14.20 END,
       CASE WHEN i.produto = 51 THEN 'Peças entre 1,0 e 1,6 kg, capa de gordura mínima de 3 mm' END,
       CASE WHEN i.produziu THEN i.data_programacao + interval '6 hours' END,
       CASE WHEN i.tipo_unidade = 'P' THEN 2 ELSE 0 END,
       CASE WHEN i.tipo_processo = 'D' AND i.data_programacao IS NOT NULL
            THEN '1234' || to_char(i.data_programacao - interval '1 day', 'DDMMYY') || 'ØØØØ' END,
       i.data_programacao, 'DD/MM/YYYY', 1, 1, CASE WHEN i.operacao = 'R' THEN 6 END,
       CASE WHEN i.tipo_processo = 'D' THEN i.data_programacao - interval '1 day' END,
       CASE WHEN i.familia = 2 THEN 'F' WHEN i.tipo_processo = 'D' THEN 'M' END,
       CASE WHEN i.id = 12 THEN 2 WHEN i.id = 11 AND i.produto = 3 THEN 3 WHEN i.id = 5 AND i.produto IN (1, 2, 6) THEN 1 END,
       0,
       CASE WHEN i.id = 7 AND i.k = 1 THEN 'Prioridade: pedido Bom Preço sai amanhã às 05h.' END,
       CASE WHEN i.tipo_processo = 'D' THEN 1 ELSE 0 END, '1234', i.registro_rotulo, 1, (i.k % 10)::text, 0,
       CASE WHEN i.tipo_processo = 'I' THEN 2 END, 1, NULL, NULL,
       CASE WHEN i.tipo_processo = 'I' THEN 1 ELSE 0 END,
       CASE WHEN i.tipo_processo = 'I' THEN 48 END, 'C',
       CASE WHEN i.produto = 1 THEN 1 ELSE 0 END, CASE WHEN i.produto = 1 THEN 1 END,
       i.processo, CASE WHEN i.tipo_processo = 'I' THEN 3 END, 0, NULL, NULL,
       t.turno1, t.turno2, t.turno3, t.turno4, 0, i.dias_validade,
       CASE WHEN i.id = 11 AND i.produto = 3 THEN 1 END,
       CASE WHEN i.movimentacao = 'M' AND i.produziu
            THEN round(i.quantidade_produzir * CASE WHEN i.encerrada THEN 0.97 ELSE 0.4 END, 3) END,
       CASE WHEN i.movimentacao = 'M' AND i.produziu
            THEN round(i.quantidade_produzir * CASE WHEN i.encerrada THEN 0.97 ELSE 0.4 END / 2.5) END,
       CASE WHEN i.movimentacao = 'M' AND i.produziu AND i.tipo_processo IN ('D', 'I', 'E') THEN 1 END
  FROM demo_item i
  JOIN olven_pcp.tabela_pcp t ON t.id_tabela_pcp = i.id;

-- Production labels (entry lots) of weighed products: complete for ended orders, part of the
-- planned quantity for running ones; boxes of about 20 kg, units count for industrialized.
INSERT INTO olven_pcp.lote_entrada (id_lote_entrada, codigo_empresa, id_tabela_pcp, id_item_tabela_pcp, sequencial_produto,
  id_parametro_lote, codigo_almoxarifado, producao, especie_movimento, cancelado, data_producao, quantidade, peso)
SELECT i.id_item * 1000 + n, i.codigo_empresa, i.id, i.id_item, i.produto, i.lote, 1, 1, 'PRD',
       CASE WHEN n = 3 AND i.id % 2 = 0 THEN 1 ELSE 0 END,
       i.data_programacao + interval '7 hours' + n * interval '2 minutes',
       CASE WHEN i.tipo_unidade = 'U' THEN 36 ELSE 1 END,
       round((i.peso_liquido * (0.97 + ((n * 37 + i.id_item) % 7) * 0.01))::numeric, 3)
  FROM demo_item i
  CROSS JOIN LATERAL generate_series(1, greatest(1, least(150, (
    CASE WHEN i.tipo_unidade = 'U' THEN i.quantidade_produzir ELSE i.quantidade_produzir / i.peso_liquido END
    * CASE WHEN i.encerrada THEN 0.97 ELSE 0.4 END)::int))) n
 WHERE i.produziu AND i.movimentacao = 'A';

-- Raw materials: carcasses for deboning and quartering, pork carcasses for sausages, forequarters
-- for industrialized products and outside processing, hindquarters bought for the mix line.
CREATE TEMP TABLE demo_mp ON COMMIT DROP AS
SELECT o.id * 10 + 1 AS id_mp, o.*,
       CASE o.tipo_processo WHEN 'E' THEN 94 WHEN 'I' THEN 92 WHEN 'B' THEN 92 ELSE CASE WHEN o.linha = 7 OR o.operacao = 'C' THEN 93 ELSE 91 END END AS produto,
       CASE WHEN o.tipo_processo IN ('D', 'T') AND o.dia BETWEEN -5 AND 2 THEN (o.dia + 5) * 3 + 1 + o.id % 3 END AS lote_abate
  FROM demo_op o
 WHERE o.tipo_processo IN ('D', 'T', 'E', 'I', 'B');

INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_procedencia, codigo_empresa, quantidade, placa, data, situacao,
  usuario, observacao, id_tabela_pcp, numero_certificado, data_abate, sif, id_recepcao_produto, id_lote_abate,
  id_linha_producao_abate, sequencial_produto, sobra, ignora_pesagem_conferencia, ignora_leitura_etiqueta,
  id_parametro_lote, id_processo, codigo_unidade_medida, turno1, turno2, turno3, turno4, id_recepcao_item_rastreado)
SELECT m.id_mp, CASE WHEN m.linha = 7 THEN 2 ELSE 1 END, m.codigo_empresa,
       CASE WHEN m.tipo_processo IN ('D', 'T') THEN m.cabecas * 2 ELSE round(m.cabecas * 1.1) END,
       CASE WHEN m.linha = 7 THEN 'QBX-4C21' END, coalesce(m.data_programacao, pg_temp.dia(0)), 'P', 'PLANEJADOR',
       CASE WHEN m.id = 7 THEN 'Carcaças da câmara 3, lado esquerdo primeiro.' END, m.id,
       CASE WHEN m.linha = 7 THEN 'CSI-2025/04471' END,
       CASE WHEN m.lote_abate IS NOT NULL THEN m.data_programacao - interval '1 day' END,
       CASE WHEN m.linha = 7 THEN '2202' ELSE '1234' END,
       CASE WHEN m.linha = 7 THEN 1 END, CASE WHEN m.linha <> 1 THEN m.lote_abate END,
       CASE WHEN m.lote_abate IS NOT NULL THEN 2 END, m.produto, 0, 0, 0,
       CASE WHEN m.operacao = 'R' THEN 5 WHEN m.operacao = 'C' THEN 6 ELSE 1 END,
       CASE m.tipo_processo WHEN 'D' THEN CASE WHEN m.linha = 7 THEN 2 ELSE 1 END WHEN 'T' THEN 10 WHEN 'E' THEN 5 WHEN 'I' THEN 5 ELSE 4 END,
       CASE WHEN m.tipo_processo IN ('D', 'T') THEN 'PC' ELSE 'KG' END,
       t.turno1, t.turno2, t.turno3, t.turno4, NULL
  FROM demo_mp m JOIN olven_pcp.tabela_pcp t ON t.id_tabela_pcp = m.id;
-- Leftovers of yesterday's deboning taken back as raw material.
INSERT INTO olven_pcp.ordem_producao (id_ordem_producao, id_procedencia, codigo_empresa, quantidade, data, situacao, usuario,
  id_tabela_pcp, sif, sequencial_produto, sobra, ignora_pesagem_conferencia, ignora_leitura_etiqueta, id_parametro_lote,
  id_processo, codigo_unidade_medida)
SELECT o.id * 10 + 2, 1, o.codigo_empresa, 15, o.data_programacao, 'P', 'PLANEJADOR', o.id, '1234', 95, 1, 1, 0, 7, 2, 'KG'
  FROM demo_op o WHERE o.id IN (5, 7);

-- Slaughter lots listed on the deboning raw materials (labels must carry them) and the scales
-- and origins they may be weighed on.
INSERT INTO olven_pcp.ordem_producao_lote (id_ordem_producao_lote, id_ordem_producao, id_linha_producao_abate, id_lote_abate)
SELECT m.id_mp * 10 + n, m.id_mp, 2, m.lote_abate - (m.id % 3) + n - 1
  FROM demo_mp m CROSS JOIN generate_series(1, 2) n
 WHERE m.linha = 1 AND m.lote_abate IS NOT NULL;
INSERT INTO olven_pcp.ordem_producao_terminal (id_ordem_producao_terminal, id_ordem_producao, id_parametro_balanca)
SELECT m.id_mp * 10 + n, m.id_mp, n FROM demo_mp m CROSS JOIN generate_series(1, 2) n WHERE m.linha = 1;
INSERT INTO olven_pcp.ordem_producao_procedencia (id_ordem_producao_procedencia, id_ordem_producao, id_destino_abate)
SELECT m.id_mp * 10 + n, m.id_mp, n FROM demo_mp m CROSS JOIN generate_series(1, 2) n WHERE m.linha = 1;

-- Deboning weighings of the raw material put into the deboning orders that produced.
INSERT INTO olven_pec.pesagem_desossa (id_pesagem_desossa, id_ordem_producao, id_tabela_pcp, sequencial_produto,
  id_parametro_lote, numero, peso, usuario, data_movimento, forma_entrada, id_especie_gado, banda, tara_gancheira,
  tara_carretilha, tara_gancheira_produto, tara_carretilha_produto)
SELECT m.id_mp * 1000 + n, m.id_mp, m.id, m.produto, CASE WHEN m.operacao = 'C' THEN 6 ELSE 1 END, n,
       CASE WHEN m.produto = 93 THEN 58 + (n * 7) % 9 ELSE 121 + (n * 13) % 19 END,
       CASE WHEN n % 10 = 0 THEN 'OPERADOR' ELSE 'SUPERVISOR' END,
       m.data_programacao + interval '6 hours' + n * interval '3 minutes',
       CASE WHEN n % 10 = 0 THEN 'M' ELSE 'A' END, 1, CASE WHEN n % 2 = 0 THEN 'D' ELSE 'E' END, 1.2, 0.8, 0, 0
  FROM demo_mp m
  CROSS JOIN LATERAL generate_series(1, CASE WHEN m.encerrada THEN least(m.cabecas * 2, 120) ELSE 30 END) n
 WHERE m.tipo_processo = 'D' AND m.produziu;
SELECT setval('olven_pec.sq_pesagem_desossa', greatest((SELECT max(id_pesagem_desossa) FROM olven_pec.pesagem_desossa), 1)::bigint);

-- The mix line's order produced under two mixes of cuts; the one being typed plans one.
INSERT INTO olven_pcp.item_tabela_pcp_mix (id_item_tabela_pcp_mix, id_tabela_pcp, id_mix_corte, id_procedencia,
  id_parametro_lote, data_abate, quantidade_programada)
SELECT o.id * 10 + x.mix, o.id, x.mix, 2, 1, o.data_programacao - interval '2 days', x.qtd
  FROM demo_op o JOIN (VALUES (71, 1, 1500), (71, 3, 1000), (72, 2, 1200)) x(op, mix, qtd) ON x.op = o.id;

-- Inputs from the technical sheets: planned for the quantity to produce, theoretical for what was
-- produced, real typed after the end (a little above or below the theory).
INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto, codigo_material,
  codigo_unidade_medida, descartar, requisicao, consumo_previsto, consumo_teorico, consumo_real, codigo_almoxarifado,
  codigo_conta_contabil, codigo_objeto_custo, codigo_almoxarifado_anterior, codigo_objeto_custo_anterior, origem,
  especie, usuario, data_criacao, permite_alteracao, id_tabela_pcp_encerramento, insumo_rastreado)
SELECT i.id_item * 100 + fi.sequencia, i.id, i.produto, fi.codigo_material, fi.codigo_unidade_medida, 0, fi.requisicao,
       round(i.quantidade_produzir * fi.quantidade, 5),
       CASE WHEN i.produziu THEN round(i.quantidade_produzir * CASE WHEN i.encerrada THEN 0.97 ELSE 0.4 END * fi.quantidade, 5) ELSE 0 END,
       CASE WHEN i.encerrada THEN round(i.quantidade_produzir * 0.97 * fi.quantidade * (0.98 + (fi.sequencia % 4) * 0.015), 5) ELSE 0 END,
       l.codigo_almoxarifado_insumo,
       CASE fi.especie WHEN 'E' THEN 3001 WHEN 'I' THEN 3002 ELSE 3003 END, l.codigo_objeto_custo,
       l.codigo_almoxarifado_insumo, l.codigo_objeto_custo, 'A', fi.especie, 'PLANEJADOR',
       coalesce(i.data_programacao, pg_temp.dia(-2)) - interval '1 day', fi.permite_alteracao, NULL,
       CASE WHEN fi.codigo_material = 4003 AND i.id = 43 THEN 1 ELSE 0 END
  FROM demo_item i
  JOIN olven_pcp.linha_producao l ON l.id_linha_producao = i.linha
  JOIN olven_pcp.ficha_tecnica_item fi ON fi.id_ficha_tecnica = i.produto AND fi.tipo = 'M'
 WHERE i.operacao <> 'C';
-- Inputs added by hand: stretch film for the pallets of the running deboning order, and for the
-- industrialized joint production a cleaning input shared by all its products.
INSERT INTO olven_pcp.item_tabela_pcp_insumo (id_item_tabela_pcp_insumo, id_tabela_pcp, sequencial_produto, codigo_material,
  codigo_unidade_medida, descartar, requisicao, consumo_previsto, consumo_teorico, consumo_real, codigo_almoxarifado,
  codigo_conta_contabil, codigo_objeto_custo, origem, especie, usuario, data_criacao, permite_alteracao)
SELECT o.id * 10000 + 9999, o.id, CASE WHEN o.linha = 1 THEN 1 END, 3004, 'MT', 0, 1, 250, 0, 0, 2, 3001,
       CASE WHEN o.linha = 1 THEN 101 ELSE 104 END, 'M', 'E', 'PLANEJADOR', pg_temp.dia(0) + interval '7 hours', 1
  FROM demo_op o WHERE o.id IN (7, 53);

-- Traced casing entries of the running sausage order.
INSERT INTO olven_pcp.entrada_insumos_rastreados (id_entrada_insumos_rastreados, id_item_tabela_pcp_insumo, lote, quantidade, data)
SELECT ins.id_item_tabela_pcp_insumo * 10 + n, ins.id_item_tabela_pcp_insumo, 'TRIPA-L' || (880 + n)::text, 120 + n * 15,
       pg_temp.dia(0) + interval '6 hours' + n * interval '1 hour'
  FROM olven_pcp.item_tabela_pcp_insumo ins CROSS JOIN generate_series(1, 3) n
 WHERE ins.insumo_rastreado = 1 AND ins.id_tabela_pcp IN (SELECT id FROM demo_op);

-- Closing records of the sausage line, which closes while production is in elaboration: the
-- older order has a finished closing, closed; the other a partial closing (closed, consumption
-- finalized) and the finished one still open. Half of its inputs belong to the partial closing.
INSERT INTO olven_pcp.tabela_pcp_encerramento (id_tabela_pcp_encerramento, id_tabela_pcp, data_encerramento,
  usuario_encerramento, data_fechamento, usuario_fechamento, data_finalizacao_consumo, usuario_finalizacao_consumo,
  tipo_encerramento)
SELECT x.id_enc, x.op, pg_temp.dia(x.dia) + interval '18 hours', 'SUPERVISOR',
       CASE WHEN x.fechado THEN pg_temp.dia(x.dia + 1) + interval '10 hours' END, CASE WHEN x.fechado THEN 'SUPERVISOR' END,
       CASE WHEN x.consumo THEN pg_temp.dia(x.dia + 1) + interval '9 hours' END, CASE WHEN x.consumo THEN 'PLANEJADOR' END,
       x.tipo
  FROM (VALUES (1, 41, -9, 'F', true, true), (2, 42, -3, 'E', true, true), (3, 42, -2, 'F', false, false))
       x(id_enc, op, dia, tipo, fechado, consumo)
 WHERE x.op IN (SELECT id FROM demo_op);
UPDATE olven_pcp.item_tabela_pcp_insumo SET id_tabela_pcp_encerramento = CASE WHEN id_tabela_pcp = 41 THEN 1 WHEN codigo_material % 2 = 0 THEN 2 ELSE 3 END
 WHERE id_tabela_pcp IN (41, 42) AND id_tabela_pcp_encerramento IS NULL AND origem = 'A'
   AND EXISTS (SELECT 1 FROM demo_op WHERE id = 42);

-- Start/stop history: ended orders ran for their day and stopped; running orders are running
-- (industrialized ones with entry and exit, others entry only); the paused one stopped for
-- maintenance.
INSERT INTO olven_pcp.historico_horas_tabela_pcp (id_historico_horas_tabela_pcp, id_tabela_pcp, data_inicio, usuario_inicio,
  data_fim, usuario_fim, situacao, motivo_parada)
SELECT o.id * 10 + 1, o.id, o.data_programacao + interval '5 hours 30 minutes', 'SUPERVISOR',
       CASE WHEN o.estagio = 'PROD' THEN NULL WHEN o.estagio = 'PAUS' THEN o.data_programacao + interval '9 hours'
            ELSE o.data_programacao + interval '17 hours 30 minutes' END,
       CASE WHEN o.estagio = 'PROD' THEN NULL ELSE 'SUPERVISOR' END,
       CASE WHEN o.estagio = 'PROD' THEN CASE WHEN o.tipo_processo = 'I' AND o.id <> 54 THEN 'A' ELSE 'E' END ELSE 'P' END,
       CASE WHEN o.estagio = 'PAUS' THEN 'MANUTENÇÃO CORRETIVA' END
  FROM demo_op o WHERE o.produziu;
SELECT setval('olven_pcp.sq_historico_horas_tabela_pcp',
              greatest((SELECT max(id_historico_horas_tabela_pcp) FROM olven_pcp.historico_horas_tabela_pcp), 1)::bigint);

-- Schedule releases: every released order once; one order was released, undone and released again.
INSERT INTO olven_pcp.tabela_pcp_liberacao (id_tabela_pcp_liberacao, id_tabela_pcp, data, usuario, estacao_trabalho, liberado)
SELECT t.id_tabela_pcp * 10 + 1, t.id_tabela_pcp, t.data_liberado, t.usuario_liberado, 'PCP-ESCRITORIO-01', 1
  FROM olven_pcp.tabela_pcp t JOIN demo_op o ON o.id = t.id_tabela_pcp WHERE t.liberado = 1
UNION ALL
SELECT o.id * 10 + k, o.id, o.data_programacao - interval '2 days' + k * interval '1 hour', 'SUPERVISOR', 'PCP-ESCRITORIO-02', k % 2
  FROM demo_op o CROSS JOIN generate_series(2, 3) k WHERE o.id = 7;

-- Yield snapshot of the ended deboning orders of the yield family.
INSERT INTO olven_pcp.tabela_pcp_rendimento (id_tabela_pcp_rendimento, id_tabela_pcp, sequencial_produto, quantidade, peso)
SELECT o.id * 10 + g.id_grupo, o.id, g.sequencial_produto, 0,
       round(o.cabecas * 2 * 130 * coalesce(g.rendimento_padrao, 10) / 100, 3)
  FROM demo_op o JOIN olven_pcp.grupo g ON g.id_familia = o.familia AND g.apuracao_rendimento IN ('R', 'D')
 WHERE o.tipo_processo = 'D' AND o.encerrada AND o.operacao = 'P';

-- Gross requirements already exploded for the released and producing orders.
INSERT INTO olven_pcp.necessidade_bruta (id_necessidade_bruta, id_item_tabela_pcp, codigo_material, quantidade, processado)
SELECT i.id_item, i.id_item, i.produto + 5990, i.quantidade_produzir,
       CASE WHEN i.estagio IN ('LIB', 'PROD', 'PAUS') OR i.encerrada THEN 1 ELSE 0 END
  FROM demo_item i WHERE i.estagio <> 'CANC' AND i.produto < 90 AND i.produto + 5990 IN (SELECT codigo_material FROM olven_mat.material);

-- Internal labels printed for the running deboning order's first item.
INSERT INTO olven_pcp.impressao_etiqueta_interna (id_impressao_etiqueta_interna, id_item_tabela_pcp, data, usuario)
SELECT i.id_item * 10 + n, i.id_item, pg_temp.dia(0) + interval '6 hours' + n * interval '5 minutes', 'OPERADOR'
  FROM demo_item i CROSS JOIN generate_series(1, 3) n WHERE i.id = 7 AND i.k = 1;

-- Pre-labels of the export boxes of the running order, in the EU separation lot (samples:
-- first and last box, three random boxes).
INSERT INTO olven_pcp.pre_etiqueta (id_pre_etiqueta, id_tabela_pcp, sequencial_produto, id_lote_separacao,
  sequencia_etiqueta, ultima_etiqueta_lote, peso_liquido, amostra, amostra_automatica, amostra_setada_enc_op,
  data_coleta_amostra, data_separacao_amostra, user_separacao_amostra)
SELECT 7000 + n, 7, 1, 1, n, 24, 19.5 + (n % 5) * 0.25, CASE WHEN n = 1 THEN 'S' END, 0, 0,
       CASE WHEN n = 1 THEN pg_temp.dia(0) + interval '8 hours' END, NULL, NULL
  FROM generate_series(1, 24) n WHERE EXISTS (SELECT 1 FROM demo_op WHERE id = 7);

-- Quartering: the carcasses of two slaughter lots cut on the hanging-carcass orders.
INSERT INTO olven_pcp.quarteio (id_quarteio, id_tabela_pcp, id_lote_entrada, id_carcaca_pesagem, data, data_estorno)
SELECT c.id_carcaca_pesagem, CASE WHEN c.id_carcaca_pesagem <= 10 THEN 31 ELSE 32 END, NULL, c.id_carcaca_pesagem,
       pg_temp.dia(CASE WHEN c.id_carcaca_pesagem <= 10 THEN -4 ELSE -1 END) + interval '7 hours',
       CASE WHEN c.id_carcaca_pesagem = 20 THEN pg_temp.dia(-1) + interval '9 hours' END
  FROM olven_pec.carcaca_pesagem c
 WHERE c.id_carcaca_pesagem <= 20 AND EXISTS (SELECT 1 FROM demo_op WHERE id = 31);

-- Outside processing: forequarters shipped to the jerked-beef maker, the first lot returned.
INSERT INTO olven_pcp.tabela_pcp_rem_beneficiamento (id_tabela_pcp_rem_benefi, id_tabela_pcp, sequencial_nota_saida, usuario, data_criacao)
SELECT x.id, x.op, x.nota, 'PLANEJADOR', pg_temp.dia(x.dia) + interval '10 hours'
  FROM (VALUES (1, 61, 1, -6), (2, 62, 2, -2)) x(id, op, nota, dia) WHERE x.op IN (SELECT id FROM demo_op);
INSERT INTO olven_pcp.tabela_pcp_ret_beneficiamento (id_tabela_pcp_ret_benefi, id_tabela_pcp, sequencial_nota_entrada,
  tipo_retorno, usuario, data_criacao)
SELECT 1, 61, 1, 'A', 'PLANEJADOR', pg_temp.dia(-1) + interval '14 hours' WHERE EXISTS (SELECT 1 FROM demo_op WHERE id = 61);

-- Inputs requisitioned for the closed deboning orders (general inputs of the order document).
INSERT INTO olven_mat.requisicao (id_requisicao, codigo_empresa, tipo_requisicao, id_tabela_pcp, data, usuario)
SELECT o.id, 1, 'M', o.id, o.data_programacao + interval '6 hours', 'SUPERVISOR'
  FROM demo_op o WHERE o.estagio = 'FECH' AND o.tipo_processo = 'D';
INSERT INTO olven_mat.item_requisicao (id_item_requisicao, id_requisicao, codigo_material, codigo_almoxarifado, quantidade, quantidade_retirada)
SELECT r.id_requisicao * 10 + x.k, r.id_requisicao, x.material, 2, x.qtd, x.qtd - 2
  FROM olven_mat.requisicao r JOIN demo_op o ON o.id = r.id_requisicao
  CROSS JOIN (VALUES (1, 3004, 400), (2, 4001, 25)) x(k, material, qtd);

-- Product current account: forequarter trimmings reclassified out of the mix order's weighings
-- (the hindquarters weighed are the parent of a composition).
INSERT INTO olven_ven.conta_corrente_produto (id_conta_corrente_produto, codigo_empresa, codigo_almoxarifado, sequencial_produto,
  codigo_tipo_movimentacao, operacao, documento, data, quantidade, quantidade2, id_pesagem_desossa)
SELECT p.id_pesagem_desossa, 1, 3, 95, 20, 'S', p.id_tabela_pcp::text, p.data_movimento, 1, round(p.peso * 0.10, 3), p.id_pesagem_desossa
  FROM olven_pec.pesagem_desossa p
 WHERE p.id_tabela_pcp = 71 AND p.numero <= 10 AND EXISTS (SELECT 1 FROM demo_op WHERE id = 71);

-- Stock consumed by the closed orders, and the balances that result.
INSERT INTO olven_mat.movimento_estoque (data, codigo_empresa, codigo_almoxarifado, codigo_material, quantidade,
  id_tabela_pcp, id_tabela_pcp_encerramento, id_item_tabela_pcp_insumo, estornado, usuario)
SELECT t.data_fechamento, t.codigo_empresa, ins.codigo_almoxarifado, ins.codigo_material,
       -coalesce(nullif(ins.consumo_real, 0), ins.consumo_teorico), t.id_tabela_pcp, ins.id_tabela_pcp_encerramento,
       ins.id_item_tabela_pcp_insumo, 0, t.usuario_fechamento
  FROM olven_pcp.tabela_pcp t
  JOIN demo_op o ON o.id = t.id_tabela_pcp
  JOIN olven_pcp.item_tabela_pcp_insumo ins ON ins.id_tabela_pcp = t.id_tabela_pcp
 WHERE t.data_fechamento IS NOT NULL AND ins.requisicao = 1 AND coalesce(ins.descartar, 0) = 0;
UPDATE olven_mat.saldo_estoque s SET quantidade = s.quantidade + m.total
  FROM (SELECT codigo_empresa, codigo_almoxarifado, codigo_material, sum(quantidade) total
          FROM olven_mat.movimento_estoque
         WHERE id_tabela_pcp IN (SELECT id FROM demo_op)
         GROUP BY 1, 2, 3) m
 WHERE s.codigo_empresa = m.codigo_empresa AND s.codigo_almoxarifado = m.codigo_almoxarifado
   AND s.codigo_material = m.codigo_material;

-- The integration service the order documents go to (its address is a setting of the installation).
INSERT INTO olven_mat.integracao_api (id_integracao_api, nome, url, usuario, senha)
VALUES (1, 'BrivantaWebhooks', NULL, NULL, NULL)
ON CONFLICT DO NOTHING;
INSERT INTO olven_mat.integracao_recurso (id_integracao_recurso, id_integracao_api, nome_recurso, stored_procedure, resolve_automatico)
VALUES (1, 1, 'OrdemProducao', 'webhooks/ordem-producao', 1), (2, 1, 'Reclassificacao', 'webhooks/reclassificacao', 1)
ON CONFLICT DO NOTHING;

-- Keys handed out from here on start after the demo rows.
DO $$
DECLARE
  s record;
BEGIN
  FOR s IN SELECT * FROM (VALUES
      ('olven_pcp.sq_tabela_pcp', 'olven_pcp.tabela_pcp', 'id_tabela_pcp'),
      ('olven_pcp.sq_tabela_pcp_mae', 'olven_pcp.tabela_pcp_mae', 'id_tabela_pcp_mae'),
      ('olven_pcp.sq_item_tabela_pcp', 'olven_pcp.item_tabela_pcp', 'id_item_tabela_pcp'),
      ('olven_pcp.sq_ordem_producao', 'olven_pcp.ordem_producao', 'id_ordem_producao'),
      ('olven_pcp.sq_ordem_producao_lote', 'olven_pcp.ordem_producao_lote', 'id_ordem_producao_lote'),
      ('olven_pcp.sq_ordem_producao_terminal', 'olven_pcp.ordem_producao_terminal', 'id_ordem_producao_terminal'),
      ('olven_pcp.sq_ordem_producao_procedencia', 'olven_pcp.ordem_producao_procedencia', 'id_ordem_producao_procedencia'),
      ('olven_pcp.sq_item_tabela_pcp_insumo', 'olven_pcp.item_tabela_pcp_insumo', 'id_item_tabela_pcp_insumo'),
      ('olven_pcp.sq_tabela_pcp_encerramento', 'olven_pcp.tabela_pcp_encerramento', 'id_tabela_pcp_encerramento'),
      ('olven_pcp.sq_item_tabela_pcp_mix', 'olven_pcp.item_tabela_pcp_mix', 'id_item_tabela_pcp_mix'),
      ('olven_pcp.sq_tabela_pcp_rem_benef', 'olven_pcp.tabela_pcp_rem_beneficiamento', 'id_tabela_pcp_rem_benefi'),
      ('olven_pcp.sq_tabela_pcp_ret_benef', 'olven_pcp.tabela_pcp_ret_beneficiamento', 'id_tabela_pcp_ret_benefi'),
      ('olven_pcp.sq_tabela_pcp_liberacao', 'olven_pcp.tabela_pcp_liberacao', 'id_tabela_pcp_liberacao'),
      ('olven_pcp.sq_tabela_pcp_rendimento', 'olven_pcp.tabela_pcp_rendimento', 'id_tabela_pcp_rendimento'),
      ('olven_pcp.sq_lote_entrada', 'olven_pcp.lote_entrada', 'id_lote_entrada'),
      ('olven_pcp.sq_parametro_lote', 'olven_pcp.parametro_lote', 'id_parametro_lote'),
      ('olven_mat.sq_integracao_log', 'olven_mat.integracao_log', 'id_integracao_log')) v(seq, tab, col)
  LOOP
    EXECUTE format('SELECT setval(%L, greatest((SELECT max(%I) FROM %s), (SELECT last_value FROM %s), 1)::bigint)',
                   s.seq, s.col, s.tab, s.seq);
  END LOOP;
END $$;

-- The closing tests' additions to plant.sql: audit lines on, the input warehouses of company 1
-- with their balances, an input material, and a market that samples its lots. The
-- industrialized line 12 takes its inputs from warehouse 10. Orders, inputs, lots and labels are
-- added by each test.
INSERT INTO olven.config_olven (id_config_olven, ativa_log_auditoria) VALUES (1, 0);
INSERT INTO olven_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) VALUES
  (10, 1, 'INSUMOS'), (20, 1, 'EMBALAGENS');
INSERT INTO olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida) VALUES
  (3, 'SAL', 'I', 'KG');
UPDATE olven_pcp.linha_producao SET codigo_almoxarifado_insumo = 10 WHERE id_linha_producao = 12;
INSERT INTO olven_mat.saldo_estoque (codigo_empresa, codigo_almoxarifado, codigo_material, quantidade) VALUES
  (1, 10, 3, 100), (1, 20, 2, 50);
UPDATE olven_ven.produto SET utiliza_pre_pesagem = 1 WHERE sequencial_produto = 1;
INSERT INTO olven_pec.destino_abate (id_destino_abate, sigla, descricao, utiliza_coleta_lote) VALUES
  (1, 'UE', 'UNIÃO EUROPEIA', 1);
INSERT INTO olven_ven.ordem_venda (id_ordem_venda, codigo_empresa, descricao, id_destino_abate) VALUES
  (1, 1, 'CONTRATO UE', 1);

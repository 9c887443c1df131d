-- Master data of the webhook document tests: one company, its warehouses, materials, products,
-- lines of every process type, a family with its raw material and lot parameters.
INSERT INTO olven_fis.empresa (codigo_empresa, razao_social) VALUES (1, 'Frigorífico Teste');
INSERT INTO olven_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('KG', 'Quilo'), ('UN', 'Unidade');
INSERT INTO olven_mat.almoxarifado (codigo_almoxarifado, codigo_empresa, nome) VALUES
  (10, 1, 'Produção'), (20, 1, 'Insumos'), (30, 1, 'Câmara'), (40, 1, 'Matéria-prima'), (50, 1, 'Currais');
INSERT INTO olven_fis.tipo_item_efd (codigo_tipo_item_efd, descricao) VALUES ('01', 'Matéria-prima');
INSERT INTO olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida, codigo_tipo_item_efd,
                                codigo_almoxarifado) VALUES
  (1000, 'Dianteiro', 'M', 'KG', '01', 40),
  (1001, 'Traseiro', 'M', 'KG', '01', 40),
  (1100, 'Boi gordo', 'M', 'UN', NULL, 50),
  (1200, 'Carne para beneficiar', 'M', 'KG', NULL, 40),
  (1300, 'Retalho', 'M', 'KG', NULL, 40),
  (2000, 'Caixa', 'E', 'UN', NULL, 20),
  (2001, 'Sal', 'I', 'KG', NULL, 20),
  (2002, 'Filme', 'E', 'UN', NULL, 20);
INSERT INTO olven_pcp.familia (id_familia, codigo_empresa, codigo_familia, descricao, tipo_processo)
  VALUES (1, 1, 'BOV', 'Bovinos', 'D');
INSERT INTO olven_pcp.grupo (id_grupo, id_familia, descricao, apuracao_rendimento, rendimento_padrao) VALUES
  (1, 1, 'Cortes nobres', 'R', 10), (2, 1, 'Cortes comuns', 'R', 5), (3, 1, 'Recortes', 'D', NULL),
  (4, 1, 'Ossos', 'D', 0), (5, 1, 'Miúdos', 'P', NULL);
INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_almoxarifado,
                               id_grupo, movimentacao_producao) VALUES
  (1, '101', 'Dianteiro', 1000, 40, 1, 'A'),
  (2, '102', 'Traseiro', 1001, 40, 1, 'A'),
  (5, '105', 'Costela com osso', 1001, 40, NULL, 'A'),
  (6, '106', 'Retalho de costela', 1300, 40, NULL, 'A'),
  (10, '201', 'Acém', NULL, 30, 3, 'A'),
  (11, '202', 'Paleta', NULL, 30, 1, 'A'),
  (12, '203', 'Músculo', NULL, 30, 2, 'A'),
  (13, '204', 'Osso', NULL, 30, 4, 'A'),
  (14, '205', 'Carne moída', NULL, 10, NULL, 'M'),
  (15, '206', 'Fígado', NULL, 10, 5, 'M'),
  (20, '301', 'Boi', 1100, 50, NULL, 'A'),
  (30, '401', 'Meia carcaça', NULL, 30, NULL, 'A');
UPDATE olven_pcp.grupo SET sequencial_produto = 11 WHERE id_grupo = 1;
UPDATE olven_pcp.grupo SET sequencial_produto = 12 WHERE id_grupo = 2;
UPDATE olven_pcp.grupo SET sequencial_produto = 10 WHERE id_grupo = 3;
UPDATE olven_pcp.grupo SET sequencial_produto = 13 WHERE id_grupo = 4;
INSERT INTO olven_ven.composicao (id_composicao, sequencial_produto, sequencial_produto_filho, quantidade)
  VALUES (1, 5, 6, 1);
INSERT INTO olven_pcp.familia_materia_prima (id_familia, codigo_material) VALUES (1, 1100);
INSERT INTO olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo) VALUES
  (1, 1, 'Desossa', 'D'), (2, 1, 'Abate', 'M'), (3, 1, 'Quarteio', 'T'), (4, 1, 'Beneficiamento', 'B'),
  (5, 1, 'Embutidos', 'E');
INSERT INTO olven_pcp.processo (id_processo, descricao) VALUES (1, 'Corte'), (2, 'Embalagem');
INSERT INTO olven_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, sequencia, id_processo)
  VALUES (1, 1, 10, 1), (2, 1, 20, 2), (3, 4, 5, 1), (4, 2, 1, 1);
INSERT INTO olven_pcp.parametro_lote (id_parametro_lote, codigo_empresa, numero_lote, descricao, origem, operacao,
                                      rendimento, sobra_producao) VALUES
  (1, 1, 1, 'Produção', 'P', 'PR', 1, 0), (2, 1, 1, 'Sobra', 'P', 'PR', 1, 1), (3, 1, 2, 'Sem rendimento', 'P', 'PR', 0, 0);
INSERT INTO olven_pec.especie_gado (id_especie_gado, descricao, codigo_material_recebimento, sequencial_produto)
  VALUES (1, 'Bovino', 1100, 20), (2, 'Bovino carcaça', NULL, 30);
INSERT INTO olven_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, classificacao)
  VALUES (1, 'Reclassificação', 'R'), (2, 'Venda', 'V');

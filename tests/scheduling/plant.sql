-- A small plant for the scheduling list's tests: two companies the session user may work with,
-- lines of several process types (one industrialized, one inactive, one without permission),
-- a family and a process. Orders are added by each test.
INSERT INTO olven_fis.empresa (codigo_empresa, razao_social, uf, sif) VALUES
  (1, 'Frigorífico Um', 'MS', '101'), (2, 'Frigorífico Dois', 'GO', '202');
INSERT INTO olven.empresa_usuario (usuario, codigo_empresa) VALUES (session_user, 1), (session_user, 2);
INSERT INTO olven_pcp.parametros (codigo_empresa, finaliza_ordem_automatico, usa_ordem_producao_generica,
  filtrar_ordem_venda_linha, localiza_materia_prima_desossa, dias_limite_prod_retroativa) VALUES
  (1, 0, 0, 0, 0, 3), (2, 1, 1, 1, 1, 9);
INSERT INTO olven_pcp.processo (id_processo, descricao) VALUES (1, 'Corte'), (2, 'Embalagem');
INSERT INTO olven_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao, tipo_processo, ativa,
  utiliza_turno_producao, permite_fechar_op_elaboracao) VALUES
  (10, 1, 'DESOSSA UM', 'D', 1, 0, 0),
  (11, 1, 'MIÚDOS UM', 'M', 1, 0, 0),
  (12, 1, 'INDUSTRIALIZADOS UM', 'I', 1, 1, 0),
  (13, 1, 'EMBUTIDOS SEM PERMISSÃO', 'E', 1, 0, 0),
  (14, 1, 'TENDAL INATIVO', 'T', 0, 0, 0),
  (20, 2, 'DESOSSA DOIS', 'D', 1, 0, 0);
INSERT INTO olven_pcp.usuario_linha_producao (usuario, id_linha_producao)
SELECT session_user, l FROM unnest(ARRAY[10, 11, 12, 14, 20]) l;
INSERT INTO olven_pcp.linha_producao_processo (id_linha_producao_processo, id_linha_producao, sequencia, id_processo)
VALUES (1, 12, 1, 1), (2, 12, 2, 2), (3, 10, 1, 1);
INSERT INTO olven_pcp.familia (id_familia, codigo_empresa, codigo_familia, descricao, tipo_processo, peso_medio,
  rendimento_total) VALUES (1, 1, '01', 'BOVINOS', 'D', 250, 70);
SELECT pkg_olven.set_empresa(1);
INSERT INTO olven_mat.unidade_medida (codigo_unidade_medida, descricao) VALUES ('KG', 'Quilograma'), ('UN', 'Unidade');
INSERT INTO olven_mat.material (codigo_material, nome, tipo_material, codigo_unidade_medida) VALUES
  (1, 'PICANHA', 'P', 'KG'), (2, 'CAIXA', 'E', 'UN');
INSERT INTO olven_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, codigo_unidade_medida)
VALUES (1, '1', 'PICANHA', 1, 'KG');

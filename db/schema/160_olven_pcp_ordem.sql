-- Production orders ("OP") and everything that hangs from them.
--
-- Code values:
--   tabela_pcp.situacao: A Ativa, C Concluída, P Pausa, W Ag.Aprovação, X Cancelada.
--   tabela_pcp.origem: P Produção (deboning lines), M Miúdos, T Tendal, E Embutidos,
--     I industrialized (never listed with the others), B external processing; an order takes the
--     process type of its line, deboning giving P.
--   tabela_pcp.operacao: P production, R reprocessing, C reclassification.
--   item_tabela_pcp.situacao: A Ativo, C Concluído, P Pausa.
--   item_tabela_pcp.tipo_unidade_medida: U boxes (shown CX), P weight (shown KG).
--   tabela_pcp_encerramento.tipo_encerramento: F Produção Finalizada, E Produção em Elaboração.
--   item_tabela_pcp_insumo.origem: A generated from the technical sheet, M manual.
--   item_tabela_pcp_insumo.especie: M raw material, E packaging, I input.
--   tabela_pcp_ret_beneficiamento.tipo_retorno: A Aplicado, I Não Aplicado.
--   historico_horas_tabela_pcp.situacao: A entry and exit running, E entry running, S exit
--     running, P stopped.
--
-- Children that belong to an order (items, raw materials and their lists, inputs, mixes,
-- closings, releases, yields, history, shipments and returns) go with it when it is deleted;
-- production already recorded against an order (entry lots, weighings) keeps it from being
-- deleted. Lookups reached by outer joins (sales order, reception, outside entity, lot
-- parameter, language, layouts, process, address) carry no foreign key.

CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_tabela_pcp_mae;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_tabela_pcp;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_item_tabela_pcp;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_ordem_producao;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_ordem_producao_lote;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_ordem_producao_terminal;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_ordem_producao_procedencia;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_item_tabela_pcp_insumo;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_tabela_pcp_encerramento;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_item_tabela_pcp_mix;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_tabela_pcp_rem_benef;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_tabela_pcp_ret_benef;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_tabela_pcp_liberacao;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_tabela_pcp_rendimento;
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_historico_horas_tabela_pcp;

-- Mother orders grouping orders of one line and day.
CREATE TABLE IF NOT EXISTS olven_pcp.tabela_pcp_mae (
  id_tabela_pcp_mae  numeric PRIMARY KEY,
  codigo_empresa     numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  descricao          varchar(100),
  id_linha_producao  numeric REFERENCES olven_pcp.linha_producao,
  data_programacao   timestamp(0),
  id_familia         numeric REFERENCES olven_pcp.familia,
  data_criacao       timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  usuario_criacao    varchar(30)
);
CREATE INDEX IF NOT EXISTS tabela_pcp_mae_linha_data_idx ON olven_pcp.tabela_pcp_mae (id_linha_producao, data_programacao);

-- Production orders.
CREATE TABLE IF NOT EXISTS olven_pcp.tabela_pcp (
  id_tabela_pcp                numeric PRIMARY KEY,
  codigo_empresa               numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  situacao                     varchar(1) NOT NULL DEFAULT 'A' CHECK (situacao IN ('A', 'C', 'P', 'W', 'X')),
  prioridade                   numeric(6),
  origem                       varchar(1) NOT NULL DEFAULT 'P' CHECK (origem IN ('P', 'M', 'T', 'E', 'I', 'B')),
  descricao                    varchar(400),
  operacao                     varchar(1) NOT NULL DEFAULT 'P' CHECK (operacao IN ('P', 'R', 'C')),
  justificativa_reprocesso     varchar(400),
  data_abertura                timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  data_criacao                 timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  data_programacao             timestamp(0),
  data_encerramento            timestamp(0),
  data_fechamento              timestamp(0),
  usuario_fechamento           varchar(30),
  data_finalizacao_consumo     timestamp(0),
  usuario_finalizacao_consumo  varchar(30),
  finaliza_ordem_automatico    numeric(1) DEFAULT 0,
  id_familia                   numeric REFERENCES olven_pcp.familia,
  quantidade                   numeric(15, 3) DEFAULT 0,
  id_linha_producao            numeric REFERENCES olven_pcp.linha_producao,
  id_ordem_venda               numeric,
  lote_abate_etiqueta          numeric(1) DEFAULT 0,
  turno1                       numeric(1) DEFAULT 0,
  turno2                       numeric(1) DEFAULT 0,
  turno3                       numeric(1) DEFAULT 0,
  turno4                       numeric(1) DEFAULT 0,
  ativa_entrada                numeric(1) DEFAULT 0,
  ativa_saida                  numeric(1) DEFAULT 0,
  id_entidade_terceira         numeric,
  liberado                     numeric(1) DEFAULT 0,
  data_liberado                timestamp(0),
  usuario_liberado             varchar(30),
  id_recepcao_produto          numeric,
  id_tabela_pcp_mae            numeric REFERENCES olven_pcp.tabela_pcp_mae ON DELETE SET NULL,
  producao_conjunta            numeric(1) DEFAULT 0
);
-- The scheduling list reads the orders of one line between two dates.
CREATE INDEX IF NOT EXISTS tabela_pcp_linha_data_idx ON olven_pcp.tabela_pcp (id_linha_producao, data_programacao);
CREATE INDEX IF NOT EXISTS tabela_pcp_data_idx ON olven_pcp.tabela_pcp (data_programacao);
CREATE INDEX IF NOT EXISTS tabela_pcp_encerramento_data_idx ON olven_pcp.tabela_pcp (data_encerramento);
-- A new order of a line (and each copy) takes the line's greatest priority + 1.
CREATE INDEX IF NOT EXISTS tabela_pcp_linha_prioridade_idx ON olven_pcp.tabela_pcp (id_linha_producao, prioridade);
CREATE INDEX IF NOT EXISTS tabela_pcp_mae_idx ON olven_pcp.tabela_pcp (id_tabela_pcp_mae) WHERE id_tabela_pcp_mae IS NOT NULL;
-- The orders that serve a sales order (pkg_ordem_venda.total_alocado).
CREATE INDEX IF NOT EXISTS tabela_pcp_ordem_venda_idx ON olven_pcp.tabela_pcp (id_ordem_venda)
  WHERE id_ordem_venda IS NOT NULL;

-- Products an order makes.
CREATE TABLE IF NOT EXISTS olven_pcp.item_tabela_pcp (
  id_item_tabela_pcp              numeric PRIMARY KEY,
  id_tabela_pcp                   numeric NOT NULL REFERENCES olven_pcp.tabela_pcp ON DELETE CASCADE,
  codigo_empresa                  numeric(4) REFERENCES olven_fis.empresa,
  sequencial_produto              numeric NOT NULL REFERENCES olven_ven.produto,
  situacao                        varchar(1) NOT NULL DEFAULT 'A' CHECK (situacao IN ('A', 'C', 'P')),
  id_parametro_lote               numeric,
  id_idioma                       numeric,
  id_layout_exp                   numeric,
  id_layout_exp_reprocesso        numeric,
  id_layout_exp_secundario        numeric,
  id_layout_etq_interna           numeric,
  id_layout_etq_interna_sec       numeric,
  id_layout_etiqueta_pallet       numeric,
  contra_marca                    varchar(60),
  id_ov_contra_marca_item         numeric,
  data_producao                   timestamp(0),
  data_abate                      timestamp(0),
  data_etiqueta                   timestamp(0),
  formato_data_etiqueta           varchar(20),
  dias_congelamento               numeric(4),
  dias_validade                   numeric(5),
  limite_minimo_peso              numeric(15, 3),
  limite_maximo_peso              numeric(15, 3),
  tara_embalagem                  numeric(15, 3),
  percentual_variacao_embalagem   numeric(9, 4),
  tara_ordem_producao             numeric(15, 3),
  qtd_minima_pecas                numeric(9),
  qtd_maxima_pecas                numeric(9),
  quantidade_caixas_pa            numeric(9),
  quantidade_produzir             numeric(15, 3),
  tipo_unidade_medida             varchar(1) NOT NULL DEFAULT 'U' CHECK (tipo_unidade_medida IN ('U', 'P')),
  valor_unitario_dolar            numeric(15, 4),
  especificacao_produto           varchar(400),
  inicio_producao                 timestamp(0),
  tolerancia                      numeric(9, 4),
  rastreabilidade                 varchar(60),
  imprime_validade                numeric(1) DEFAULT 1,
  imprime_data_producao           numeric(1) DEFAULT 1,
  imprime_rastreabilidade         numeric(1) DEFAULT 0,
  imprimir_data_abate_reprocesso  numeric(1) DEFAULT 0,
  sexo                            varchar(1),
  id_ordem_venda                  numeric,
  percentual_desossa              numeric(9, 4),
  observacao                      varchar(4000),
  sif                             varchar(10),
  registro_rotulo                 varchar(60),
  fator_rastreabilidade_desossa   numeric(15, 6),
  codigo_logistica                varchar(30),
  prioridade_producao             numeric(6),
  imprime_etiqueta_pallet         numeric(1) DEFAULT 0,
  quantidade_produzida_pallet     numeric(15, 3),
  unidade_produzida_pallet        varchar(1),
  enderecar_automaticamente       numeric(1) DEFAULT 0,
  id_endereco_almoxarifado        numeric,
  id_processo                     numeric,
  gera_consumo_auto_op_destino    numeric(1) DEFAULT 0,
  id_linha_producao_destino       numeric,
  id_processo_destino             numeric,
  id_ordem_producao_processo      numeric,
  turno1                          numeric(1) DEFAULT 0,
  turno2                          numeric(1) DEFAULT 0,
  turno3                          numeric(1) DEFAULT 0,
  turno4                          numeric(1) DEFAULT 0,
  pallet_distinto                 numeric(1) DEFAULT 0,
  quantidade_produzida            numeric(15, 3),
  pecas_produzidas                numeric(12),
  id_turno_producao               numeric
);
CREATE INDEX IF NOT EXISTS item_tabela_pcp_ordem_idx ON olven_pcp.item_tabela_pcp (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS item_tabela_pcp_produto_idx ON olven_pcp.item_tabela_pcp (sequencial_produto);
-- Sales orders served (pkg_ordem_venda.total_alocado): the items that name their own, per
-- product; and, per order and product, the items that take their order's. With the second the
-- items of an order serving a large sales order are found row by row instead of by reading all
-- the order's items, which keeps the planner from scanning the orders instead.
CREATE INDEX IF NOT EXISTS item_tabela_pcp_ordem_venda_idx ON olven_pcp.item_tabela_pcp (id_ordem_venda, sequencial_produto)
  WHERE id_ordem_venda IS NOT NULL;
CREATE INDEX IF NOT EXISTS item_tabela_pcp_ov_da_ordem_idx ON olven_pcp.item_tabela_pcp (id_tabela_pcp, sequencial_produto)
  WHERE id_ordem_venda IS NULL;
-- The items under a counter-mark item (what they are to produce may not exceed its quantity).
CREATE INDEX IF NOT EXISTS item_tabela_pcp_contra_marca_idx ON olven_pcp.item_tabela_pcp (id_ov_contra_marca_item)
  WHERE id_ov_contra_marca_item IS NOT NULL;

-- Raw materials, lots and origins that feed an order.
CREATE TABLE IF NOT EXISTS olven_pcp.ordem_producao (
  id_ordem_producao            numeric PRIMARY KEY,
  id_tabela_pcp                numeric NOT NULL REFERENCES olven_pcp.tabela_pcp ON DELETE CASCADE,
  codigo_empresa               numeric(4) REFERENCES olven_fis.empresa,
  id_procedencia               numeric,
  quantidade                   numeric(15, 3),
  placa                        varchar(10),
  data                         timestamp(0),
  situacao                     varchar(1),
  usuario                      varchar(30),
  observacao                   varchar(4000),
  numero_certificado           varchar(30),
  data_abate                   timestamp(0),
  sif                          varchar(10),
  id_recepcao_produto          numeric,
  id_lote_abate                numeric,
  id_linha_producao_abate      numeric,
  sequencial_produto           numeric REFERENCES olven_ven.produto,
  sobra                        numeric(1) DEFAULT 0,
  ignora_pesagem_conferencia   numeric(1) DEFAULT 0,
  ignora_leitura_etiqueta      numeric(1) DEFAULT 0,
  id_parametro_lote            numeric,
  id_processo                  numeric,
  codigo_unidade_medida        varchar(6),
  turno1                       numeric(1) DEFAULT 0,
  turno2                       numeric(1) DEFAULT 0,
  turno3                       numeric(1) DEFAULT 0,
  turno4                       numeric(1) DEFAULT 0,
  id_recepcao_item_rastreado   numeric
);
CREATE INDEX IF NOT EXISTS ordem_producao_ordem_idx ON olven_pcp.ordem_producao (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS ordem_producao_produto_data_idx ON olven_pcp.ordem_producao (sequencial_produto, data);

-- Slaughter lots of a raw-material row.
CREATE TABLE IF NOT EXISTS olven_pcp.ordem_producao_lote (
  id_ordem_producao_lote   numeric PRIMARY KEY,
  id_ordem_producao        numeric NOT NULL REFERENCES olven_pcp.ordem_producao ON DELETE CASCADE,
  id_linha_producao_abate  numeric,
  id_lote_abate            numeric NOT NULL REFERENCES olven_pec.lote_abate
);
CREATE INDEX IF NOT EXISTS ordem_producao_lote_mp_idx ON olven_pcp.ordem_producao_lote (id_ordem_producao);

-- Weighing terminals (scales) a raw-material row may be weighed on.
CREATE TABLE IF NOT EXISTS olven_pcp.ordem_producao_terminal (
  id_ordem_producao_terminal  numeric PRIMARY KEY,
  id_ordem_producao           numeric NOT NULL REFERENCES olven_pcp.ordem_producao ON DELETE CASCADE,
  id_parametro_balanca        numeric NOT NULL REFERENCES olven_pcp.parametro_balanca
);
CREATE INDEX IF NOT EXISTS ordem_producao_terminal_mp_idx ON olven_pcp.ordem_producao_terminal (id_ordem_producao);

-- Slaughter destinations (origins) permitted for a raw-material row.
CREATE TABLE IF NOT EXISTS olven_pcp.ordem_producao_procedencia (
  id_ordem_producao_procedencia  numeric PRIMARY KEY,
  id_ordem_producao              numeric NOT NULL REFERENCES olven_pcp.ordem_producao ON DELETE CASCADE,
  id_destino_abate               numeric NOT NULL REFERENCES olven_pec.destino_abate
);
CREATE INDEX IF NOT EXISTS ordem_producao_procedencia_mp_idx ON olven_pcp.ordem_producao_procedencia (id_ordem_producao);

-- Partial and final closings of an order's production.
CREATE TABLE IF NOT EXISTS olven_pcp.tabela_pcp_encerramento (
  id_tabela_pcp_encerramento   numeric PRIMARY KEY,
  id_tabela_pcp                numeric NOT NULL REFERENCES olven_pcp.tabela_pcp ON DELETE CASCADE,
  data_encerramento            timestamp(0),
  usuario_encerramento         varchar(30),
  data_fechamento              timestamp(0),
  usuario_fechamento           varchar(30),
  data_finalizacao_consumo     timestamp(0),
  usuario_finalizacao_consumo  varchar(30),
  tipo_encerramento            varchar(1) NOT NULL DEFAULT 'E' CHECK (tipo_encerramento IN ('F', 'E'))
);
CREATE INDEX IF NOT EXISTS tabela_pcp_encerramento_ordem_idx ON olven_pcp.tabela_pcp_encerramento (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS tabela_pcp_encerramento_data_enc_idx
  ON olven_pcp.tabela_pcp_encerramento (data_encerramento);

-- Inputs (raw materials, packaging, other inputs) an order consumes.
CREATE TABLE IF NOT EXISTS olven_pcp.item_tabela_pcp_insumo (
  id_item_tabela_pcp_insumo   numeric PRIMARY KEY,
  id_tabela_pcp               numeric NOT NULL REFERENCES olven_pcp.tabela_pcp ON DELETE CASCADE,
  sequencial_produto          numeric REFERENCES olven_ven.produto,
  codigo_material             numeric NOT NULL REFERENCES olven_mat.material,
  codigo_unidade_medida       varchar(6),
  descartar                   numeric(1) DEFAULT 0,
  requisicao                  numeric(1) DEFAULT 1,
  consumo_previsto            numeric(18, 6),
  consumo_teorico             numeric(18, 6),
  consumo_real                numeric(18, 6),
  codigo_almoxarifado         numeric,
  codigo_conta_contabil       numeric,
  codigo_objeto_custo         numeric,
  codigo_almoxarifado_anterior numeric,
  codigo_objeto_custo_anterior numeric,
  origem                      varchar(1) NOT NULL DEFAULT 'M' CHECK (origem IN ('A', 'M')),
  especie                     varchar(1) CHECK (especie IN ('M', 'E', 'I')),
  usuario                     varchar(30),
  data_criacao                timestamp(0) DEFAULT localtimestamp(0),
  permite_alteracao           numeric(1) DEFAULT 1,
  id_tabela_pcp_encerramento  numeric REFERENCES olven_pcp.tabela_pcp_encerramento,
  insumo_rastreado            numeric(1) DEFAULT 0
);
CREATE INDEX IF NOT EXISTS item_tabela_pcp_insumo_ordem_idx ON olven_pcp.item_tabela_pcp_insumo (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS item_tabela_pcp_insumo_enc_idx ON olven_pcp.item_tabela_pcp_insumo (id_tabela_pcp_encerramento)
  WHERE id_tabela_pcp_encerramento IS NOT NULL;

-- Mixes of cuts an order is to produce.
CREATE TABLE IF NOT EXISTS olven_pcp.item_tabela_pcp_mix (
  id_item_tabela_pcp_mix  numeric PRIMARY KEY,
  id_tabela_pcp           numeric NOT NULL REFERENCES olven_pcp.tabela_pcp ON DELETE CASCADE,
  id_mix_corte            numeric NOT NULL REFERENCES olven_pcp.mix_corte,
  id_procedencia          numeric,
  id_parametro_lote       numeric,
  data_abate              timestamp(0),
  quantidade_programada   numeric(15, 3)
);
CREATE INDEX IF NOT EXISTS item_tabela_pcp_mix_ordem_idx ON olven_pcp.item_tabela_pcp_mix (id_tabela_pcp);

-- Shipments of an order's material to an outside processor (outgoing invoices).
CREATE TABLE IF NOT EXISTS olven_pcp.tabela_pcp_rem_beneficiamento (
  id_tabela_pcp_rem_benefi  numeric PRIMARY KEY,
  id_tabela_pcp             numeric NOT NULL REFERENCES olven_pcp.tabela_pcp ON DELETE CASCADE,
  sequencial_nota_saida     numeric NOT NULL REFERENCES olven_mat.nota_saida,
  usuario                   varchar(30),
  data_criacao              timestamp(0) DEFAULT localtimestamp(0)
);
CREATE INDEX IF NOT EXISTS tabela_pcp_rem_benef_ordem_idx ON olven_pcp.tabela_pcp_rem_beneficiamento (id_tabela_pcp);
-- An exit document is linked to an order once (and found by its document).
CREATE UNIQUE INDEX IF NOT EXISTS tabela_pcp_rem_benef_nota_uk
  ON olven_pcp.tabela_pcp_rem_beneficiamento (sequencial_nota_saida, id_tabela_pcp);

-- Returns from an outside processor (incoming invoices).
CREATE TABLE IF NOT EXISTS olven_pcp.tabela_pcp_ret_beneficiamento (
  id_tabela_pcp_ret_benefi  numeric PRIMARY KEY,
  id_tabela_pcp             numeric NOT NULL REFERENCES olven_pcp.tabela_pcp ON DELETE CASCADE,
  sequencial_nota_entrada   numeric NOT NULL REFERENCES olven_mat.nota_entrada,
  tipo_retorno              varchar(1) CHECK (tipo_retorno IN ('A', 'I')),
  usuario                   varchar(30),
  data_criacao              timestamp(0) DEFAULT localtimestamp(0)
);
CREATE INDEX IF NOT EXISTS tabela_pcp_ret_benef_ordem_idx ON olven_pcp.tabela_pcp_ret_beneficiamento (id_tabela_pcp);
-- An entry document returns to one order at all.
CREATE UNIQUE INDEX IF NOT EXISTS tabela_pcp_ret_benef_nota_uk
  ON olven_pcp.tabela_pcp_ret_beneficiamento (sequencial_nota_entrada);

-- History of schedule releases and their undoing.
CREATE TABLE IF NOT EXISTS olven_pcp.tabela_pcp_liberacao (
  id_tabela_pcp_liberacao  numeric PRIMARY KEY,
  id_tabela_pcp            numeric NOT NULL REFERENCES olven_pcp.tabela_pcp ON DELETE CASCADE,
  data                     timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  usuario                  varchar(30),
  estacao_trabalho         varchar(100),
  liberado                 numeric(1) NOT NULL
);
CREATE INDEX IF NOT EXISTS tabela_pcp_liberacao_ordem_idx ON olven_pcp.tabela_pcp_liberacao (id_tabela_pcp);

-- Yield snapshot of an order taken when its production ends.
CREATE TABLE IF NOT EXISTS olven_pcp.tabela_pcp_rendimento (
  id_tabela_pcp_rendimento  numeric PRIMARY KEY,
  id_tabela_pcp             numeric NOT NULL REFERENCES olven_pcp.tabela_pcp ON DELETE CASCADE,
  sequencial_produto        numeric REFERENCES olven_ven.produto,
  quantidade                numeric(15, 3),
  peso                      numeric(15, 3)
);
CREATE INDEX IF NOT EXISTS tabela_pcp_rendimento_ordem_idx ON olven_pcp.tabela_pcp_rendimento (id_tabela_pcp);

-- Start/stop history of an order's production.
CREATE TABLE IF NOT EXISTS olven_pcp.historico_horas_tabela_pcp (
  id_historico_horas_tabela_pcp  numeric PRIMARY KEY DEFAULT nextval('olven_pcp.sq_historico_horas_tabela_pcp'),
  id_tabela_pcp                  numeric NOT NULL REFERENCES olven_pcp.tabela_pcp ON DELETE CASCADE,
  data_inicio                    timestamp(0),
  usuario_inicio                 varchar(30),
  data_fim                       timestamp(0),
  usuario_fim                    varchar(30),
  situacao                       varchar(1) NOT NULL,
  motivo_parada                  varchar(200)
);
-- The newest row of an order is its state.
DROP INDEX IF EXISTS olven_pcp.historico_horas_tabela_pcp_ordem_idx;
CREATE INDEX IF NOT EXISTS historico_horas_tabela_pcp_ordem_id_idx
  ON olven_pcp.historico_horas_tabela_pcp (id_tabela_pcp, id_historico_horas_tabela_pcp);

-- Inputs a closing could not consume for lack of stock; each session sees only its own rows.
CREATE TABLE IF NOT EXISTS olven_pcp.temp_item_consumo_sem_estoque_dados (
  sessao                 text NOT NULL DEFAULT olven.sessao_atual(),
  codigo_material        numeric,
  descricao              varchar(100),
  codigo_almoxarifado    numeric,
  codigo_unidade_medida  varchar(6),
  qtde                   numeric(18, 6),
  qtde_estoque           numeric(18, 6)
);
CREATE INDEX IF NOT EXISTS temp_item_consumo_sem_estoque_sessao_idx
  ON olven_pcp.temp_item_consumo_sem_estoque_dados (sessao);
CREATE OR REPLACE VIEW olven_pcp.temp_item_consumo_sem_estoque WITH (security_barrier) AS
  SELECT codigo_material, descricao, codigo_almoxarifado, codigo_unidade_medida, qtde, qtde_estoque
    FROM olven_pcp.temp_item_consumo_sem_estoque_dados
   WHERE sessao = olven.sessao_atual()
  WITH CASCADED CHECK OPTION;

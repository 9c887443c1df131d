-- What production records against the orders, written by the weighing and labelling parts of
-- the host and read here: entry lots (labels), their slaughter lots, deboning weighings,
-- separation lots with their pre-labels and samples, internal labels, gross requirements,
-- quartering records, traced reception items and traced input entries.
--
-- Code values:
--   lote_entrada.especie_movimento: PRD production (other values are the host's movements).
--   lote_separacao.situacao: A open, I samples pending, F finished.
--   pre_etiqueta.amostra: S chosen as a sample.
--   pesagem_desossa.forma_entrada: M typed by hand in the order editor, A weighed on a scale.

-- Entry lots: every label produced (PRODUCAO = 1) or received, with its weight, for an order and
-- product. CANCELADO = 1 voids it. ID_RASTREIO_ORIGEM ties it to a traced reception item: rows
-- with ID_ITEM_RECEPCAO_PRODUTO came in with the reception, rows with an order and without
-- ID_ITEM_LOTE_DEVOLUCAO were consumed by production.
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_lote_entrada;
CREATE TABLE IF NOT EXISTS olven_pcp.lote_entrada (
  id_lote_entrada           numeric PRIMARY KEY DEFAULT nextval('olven_pcp.sq_lote_entrada'),
  codigo_empresa            numeric(4) REFERENCES olven_fis.empresa,
  id_tabela_pcp             numeric REFERENCES olven_pcp.tabela_pcp,
  id_item_tabela_pcp        numeric REFERENCES olven_pcp.item_tabela_pcp,
  sequencial_produto        numeric NOT NULL REFERENCES olven_ven.produto,
  id_parametro_lote         numeric,
  codigo_almoxarifado       numeric,
  producao                  numeric(1) NOT NULL DEFAULT 1,
  especie_movimento         varchar(3) NOT NULL DEFAULT 'PRD',
  cancelado                 numeric(1) NOT NULL DEFAULT 0,
  data_producao             timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  quantidade                numeric(9) NOT NULL DEFAULT 1,
  peso                      numeric(15, 3) NOT NULL DEFAULT 0,
  id_rastreio_origem        numeric,
  id_item_recepcao_produto  numeric,
  id_item_lote_devolucao    numeric
);
CREATE INDEX IF NOT EXISTS lote_entrada_ordem_idx ON olven_pcp.lote_entrada (id_tabela_pcp, sequencial_produto);
CREATE INDEX IF NOT EXISTS lote_entrada_item_idx ON olven_pcp.lote_entrada (id_item_tabela_pcp);
CREATE INDEX IF NOT EXISTS lote_entrada_rastreio_idx ON olven_pcp.lote_entrada (id_rastreio_origem)
  WHERE id_rastreio_origem IS NOT NULL;

-- Slaughter lots whose meat went into an entry lot.
CREATE TABLE IF NOT EXISTS olven_pcp.lote_entrada_lote_abate (
  id_lote_entrada  numeric NOT NULL REFERENCES olven_pcp.lote_entrada ON DELETE CASCADE,
  id_lote_abate    numeric NOT NULL REFERENCES olven_pec.lote_abate,
  PRIMARY KEY (id_lote_entrada, id_lote_abate)
);
CREATE INDEX IF NOT EXISTS lote_entrada_lote_abate_la_idx ON olven_pcp.lote_entrada_lote_abate (id_lote_abate);

-- Deboning weighings: each piece of raw material weighed into an order (through its raw-material
-- row), by scale or typed by hand; bound to a closing record once one covers it.
CREATE SEQUENCE IF NOT EXISTS olven_pec.sq_pesagem_desossa;
CREATE TABLE IF NOT EXISTS olven_pec.pesagem_desossa (
  id_pesagem_desossa          numeric PRIMARY KEY,
  id_ordem_producao           numeric NOT NULL REFERENCES olven_pcp.ordem_producao,
  id_tabela_pcp               numeric,
  sequencial_produto          numeric REFERENCES olven_ven.produto,
  id_parametro_lote           numeric,
  numero                      numeric(6),
  peso                        numeric(15, 3),
  usuario                     varchar(30),
  data_movimento              timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  forma_entrada               varchar(1) NOT NULL DEFAULT 'A' CHECK (forma_entrada IN ('A', 'M')),
  id_tipificacao_gado         numeric,
  id_especie_gado             numeric,
  id_qualidade_carcaca        numeric,
  id_local_producao           numeric,
  id_endereco_almoxarifado    numeric,
  id_lote_entrada             numeric,
  id_registro_abate           numeric,
  etiqueta_rastreabilidade    varchar(60),
  banda                       varchar(1),
  tara_gancheira              numeric(15, 3),
  tara_carretilha             numeric(15, 3),
  tara_gancheira_produto      numeric(15, 3),
  tara_carretilha_produto     numeric(15, 3),
  id_tabela_pcp_encerramento  numeric REFERENCES olven_pcp.tabela_pcp_encerramento
);
CREATE INDEX IF NOT EXISTS pesagem_desossa_mp_idx ON olven_pec.pesagem_desossa (id_ordem_producao);
CREATE INDEX IF NOT EXISTS pesagem_desossa_enc_idx ON olven_pec.pesagem_desossa (id_tabela_pcp_encerramento)
  WHERE id_tabela_pcp_encerramento IS NOT NULL;

-- Separation lots: boxes gathered for shipment to a market that samples lots.
CREATE TABLE IF NOT EXISTS olven_pcp.lote_separacao (
  id_lote_separacao  numeric PRIMARY KEY,
  codigo_empresa     numeric(4) REFERENCES olven_fis.empresa,
  descricao          varchar(60),
  peso_limite_lote   numeric(15, 3),
  situacao           varchar(1) NOT NULL DEFAULT 'A' CHECK (situacao IN ('A', 'I', 'F'))
);

-- Pre-labels of an order's boxes in a separation lot, with their sample marks.
CREATE TABLE IF NOT EXISTS olven_pcp.pre_etiqueta (
  id_pre_etiqueta         numeric PRIMARY KEY,
  id_tabela_pcp           numeric NOT NULL REFERENCES olven_pcp.tabela_pcp,
  sequencial_produto      numeric NOT NULL REFERENCES olven_ven.produto,
  id_lote_separacao       numeric REFERENCES olven_pcp.lote_separacao,
  sequencia_etiqueta      numeric(6) NOT NULL,
  ultima_etiqueta_lote    numeric(6),
  peso_liquido            numeric(15, 3),
  amostra                 varchar(1),
  amostra_automatica      numeric(1) NOT NULL DEFAULT 0,
  amostra_setada_enc_op   numeric(1) NOT NULL DEFAULT 0,
  data_coleta_amostra     timestamp(0),
  data_separacao_amostra  timestamp(0),
  user_separacao_amostra  varchar(30)
);
CREATE INDEX IF NOT EXISTS pre_etiqueta_ordem_idx ON olven_pcp.pre_etiqueta (id_tabela_pcp, sequencial_produto);

-- Internal labels printed for an order item.
CREATE TABLE IF NOT EXISTS olven_pcp.impressao_etiqueta_interna (
  id_impressao_etiqueta_interna  numeric PRIMARY KEY,
  id_item_tabela_pcp             numeric NOT NULL REFERENCES olven_pcp.item_tabela_pcp,
  data                           timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  usuario                        varchar(30)
);
CREATE INDEX IF NOT EXISTS impressao_etiqueta_interna_item_idx ON olven_pcp.impressao_etiqueta_interna (id_item_tabela_pcp);

-- Gross requirements exploded from an order's items; PROCESSADO > 0 once exploded.
CREATE TABLE IF NOT EXISTS olven_pcp.necessidade_bruta (
  id_necessidade_bruta  numeric PRIMARY KEY,
  id_item_tabela_pcp    numeric NOT NULL REFERENCES olven_pcp.item_tabela_pcp ON DELETE CASCADE,
  codigo_material       numeric REFERENCES olven_mat.material,
  quantidade            numeric(18, 6),
  processado            numeric(1) NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS necessidade_bruta_item_idx ON olven_pcp.necessidade_bruta (id_item_tabela_pcp);

-- Quartering records: a carcass weighing cut on a hanging-carcass order (or on the order of an
-- entry lot); DATA_ESTORNO set when reversed.
CREATE TABLE IF NOT EXISTS olven_pcp.quarteio (
  id_quarteio         numeric PRIMARY KEY,
  id_tabela_pcp       numeric REFERENCES olven_pcp.tabela_pcp,
  id_lote_entrada     numeric REFERENCES olven_pcp.lote_entrada,
  id_carcaca_pesagem  numeric NOT NULL REFERENCES olven_pec.carcaca_pesagem,
  data                timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  data_estorno        timestamp(0)
);
CREATE INDEX IF NOT EXISTS quarteio_ordem_idx ON olven_pcp.quarteio (id_tabela_pcp);
CREATE INDEX IF NOT EXISTS quarteio_lote_entrada_idx ON olven_pcp.quarteio (id_lote_entrada);

-- Traced items of a reception (finished products bought with their own traceability document).
CREATE TABLE IF NOT EXISTS olven_pcp.recepcao_item_rastreado (
  id_recepcao_item_rastreado  numeric PRIMARY KEY,
  id_recepcao_produto         numeric NOT NULL REFERENCES olven_ven.recepcao_produto ON DELETE CASCADE,
  sequencial_produto          numeric NOT NULL REFERENCES olven_ven.produto,
  sif                         varchar(10),
  tipo_documento              varchar(20),
  documento                   varchar(30),
  data_producao               timestamp(0),
  data_validade               timestamp(0),
  lote                        varchar(30),
  ignorar_recepcao            numeric(1) NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS recepcao_item_rastreado_rec_idx ON olven_pcp.recepcao_item_rastreado (id_recepcao_produto);

-- Traced input entries: real consumption of a traced input of an order.
CREATE TABLE IF NOT EXISTS olven_pcp.entrada_insumos_rastreados (
  id_entrada_insumos_rastreados  numeric PRIMARY KEY,
  id_item_tabela_pcp_insumo      numeric NOT NULL REFERENCES olven_pcp.item_tabela_pcp_insumo ON DELETE CASCADE,
  lote                           varchar(30),
  quantidade                     numeric(18, 6) NOT NULL,
  data                           timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX IF NOT EXISTS entrada_insumos_rastreados_insumo_idx
  ON olven_pcp.entrada_insumos_rastreados (id_item_tabela_pcp_insumo);

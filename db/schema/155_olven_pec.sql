-- Livestock and slaughter: species, livestock owners and farms, slaughter destinations, cattle
-- purchases, slaughter lots with their pens, carcass weighings and the slaughter parameters.
--
-- Code values:
--   destino_abate.tipo_destino: P origin (procedência) a raw material may come from, other values
--     are markets.

-- Livestock species; the received animal enters stock as CODIGO_MATERIAL_RECEBIMENTO and the
-- carcass is sold as SEQUENCIAL_PRODUTO.
CREATE TABLE IF NOT EXISTS olven_pec.especie_gado (
  id_especie_gado              numeric PRIMARY KEY,
  descricao                    varchar(60) NOT NULL,
  codigo_material_recebimento  numeric REFERENCES olven_mat.material,
  sequencial_produto           numeric REFERENCES olven_ven.produto
);

-- Livestock owners (ranchers).
CREATE TABLE IF NOT EXISTS olven_pec.pecuarista (
  id_pecuarista      numeric PRIMARY KEY,
  codigo_pecuarista  numeric NOT NULL UNIQUE,
  nome               varchar(100) NOT NULL,
  id_entidade        numeric REFERENCES olven_ven.entidade
);

-- Farms the animals come from.
CREATE TABLE IF NOT EXISTS olven_pec.propriedade_rural (
  id_propriedade_rural  numeric PRIMARY KEY,
  nome                  varchar(100) NOT NULL,
  municipio             varchar(60),
  uf                    varchar(2),
  id_pecuarista         numeric REFERENCES olven_pec.pecuarista
);

-- Slaughter destinations (markets and origins), with the lot sampling rules of the market and
-- the per-order lot limit.
CREATE TABLE IF NOT EXISTS olven_pec.destino_abate (
  id_destino_abate             numeric PRIMARY KEY,
  sigla                        varchar(10) NOT NULL,
  descricao                    varchar(60) NOT NULL,
  tipo_destino                 varchar(1),
  ativo                        numeric(1) NOT NULL DEFAULT 1,
  prioridade                   numeric(4),
  data_abate                   numeric(1) NOT NULL DEFAULT 0,
  exige_controle_contra_marca  numeric(1) NOT NULL DEFAULT 0,
  controle_lote_por_op         numeric(1) NOT NULL DEFAULT 0,
  qtde_maxima_kg_lote          numeric(15, 3),
  utiliza_coleta_lote          numeric(1) NOT NULL DEFAULT 0,
  coleta_primeira_caixa_lote   numeric(1) NOT NULL DEFAULT 0,
  coleta_aleatoria_caixa_lote  numeric(1) NOT NULL DEFAULT 0,
  coleta_ultima_caixa_lote     numeric(1) NOT NULL DEFAULT 0,
  qtde_caixa_coleta_lote       numeric(4) NOT NULL DEFAULT 0
);

-- Slaughter parameters of each company: European-Union export control, the hour slaughter
-- starts and how many heads are slaughtered per hour (slaughter schedule forecast).
CREATE TABLE IF NOT EXISTS olven_pec.parametros (
  codigo_empresa     numeric(4) PRIMARY KEY REFERENCES olven_fis.empresa,
  habilitado_ue      numeric(1) NOT NULL DEFAULT 0,
  hora_inicio_abate  varchar(5),
  abates_hora        numeric(6)
);

-- Cattle purchase orders, by the slaughter line that receives them.
CREATE TABLE IF NOT EXISTS olven_pec.ordem_compra_gado (
  id_ordem_compra_gado  numeric PRIMARY KEY,
  codigo_empresa        numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  id_linha_producao     numeric REFERENCES olven_pcp.linha_producao,
  id_entidade           numeric REFERENCES olven_ven.entidade,
  id_pecuarista         numeric REFERENCES olven_pec.pecuarista,
  id_propriedade_rural  numeric REFERENCES olven_pec.propriedade_rural,
  nota_entrada          numeric(9),
  rastreado             numeric(1) NOT NULL DEFAULT 0,
  data                  timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);

-- Items of a cattle purchase: species and head count bought and received.
CREATE TABLE IF NOT EXISTS olven_pec.item_ordem_compra_gado (
  id_item_ordem_compra_gado  numeric PRIMARY KEY,
  id_ordem_compra_gado       numeric NOT NULL REFERENCES olven_pec.ordem_compra_gado ON DELETE CASCADE,
  id_especie_gado            numeric NOT NULL REFERENCES olven_pec.especie_gado,
  quantidade                 numeric(9) NOT NULL,
  quantidade_recebida        numeric(9)
);
CREATE INDEX IF NOT EXISTS item_ordem_compra_gado_oc_idx ON olven_pec.item_ordem_compra_gado (id_ordem_compra_gado);

-- Slaughter lots: the animals of one purchase slaughtered together on a day, in sequence.
CREATE TABLE IF NOT EXISTS olven_pec.lote_abate (
  id_lote_abate         numeric PRIMARY KEY,
  codigo_empresa        numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  id_ordem_compra_gado  numeric NOT NULL REFERENCES olven_pec.ordem_compra_gado,
  numero_lote           numeric NOT NULL,
  data_abate            timestamp(0) NOT NULL,
  sequencia             numeric(4),
  id_destino_abate      numeric REFERENCES olven_pec.destino_abate,
  id_propriedade_rural  numeric REFERENCES olven_pec.propriedade_rural,
  observacao            varchar(400)
);
CREATE INDEX IF NOT EXISTS lote_abate_data_idx ON olven_pec.lote_abate (data_abate, numero_lote);
CREATE INDEX IF NOT EXISTS lote_abate_oc_idx ON olven_pec.lote_abate (id_ordem_compra_gado);

-- Pens of a slaughter lot and the heads of each purchase item held there.
CREATE TABLE IF NOT EXISTS olven_pec.lote_abate_curral (
  id_lote_abate_curral       numeric PRIMARY KEY,
  id_lote_abate              numeric NOT NULL REFERENCES olven_pec.lote_abate ON DELETE CASCADE,
  id_item_ordem_compra_gado  numeric REFERENCES olven_pec.item_ordem_compra_gado,
  curral                     varchar(10) NOT NULL,
  quantidade                 numeric(9) NOT NULL,
  observacao                 varchar(200)
);
CREATE INDEX IF NOT EXISTS lote_abate_curral_lote_idx ON olven_pec.lote_abate_curral (id_lote_abate);

-- Carcass weighings at the end of the slaughter line (two half carcasses).
CREATE TABLE IF NOT EXISTS olven_pec.carcaca_pesagem (
  id_carcaca_pesagem   numeric PRIMARY KEY,
  id_lote_abate        numeric REFERENCES olven_pec.lote_abate,
  id_especie_gado      numeric REFERENCES olven_pec.especie_gado,
  codigo_almoxarifado  numeric REFERENCES olven_mat.almoxarifado,
  numero               numeric(6),
  peso1                numeric(15, 3),
  peso2                numeric(15, 3),
  data_pesagem         timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);
CREATE INDEX IF NOT EXISTS carcaca_pesagem_lote_idx ON olven_pec.carcaca_pesagem (id_lote_abate);

-- Materials: units, warehouses with their chambers and addresses, materials and their blocks,
-- movement types, requisitions, the stock balance and movements, and the integration log.

-- Units of measure.
CREATE TABLE IF NOT EXISTS olven_mat.unidade_medida (
  codigo_unidade_medida  varchar(6) PRIMARY KEY,
  descricao              varchar(60) NOT NULL
);

-- Warehouses of a company.
CREATE TABLE IF NOT EXISTS olven_mat.almoxarifado (
  codigo_almoxarifado  numeric PRIMARY KEY,
  codigo_empresa       numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  nome                 varchar(60) NOT NULL,
  ativo                numeric(1) NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS almoxarifado_empresa_idx ON olven_mat.almoxarifado (codigo_empresa);

-- The warehouses as the other modules list them.
CREATE OR REPLACE VIEW olven_mat.v_almoxarifado AS
  SELECT codigo_almoxarifado, nome, codigo_empresa, ativo FROM olven_mat.almoxarifado;

-- Cold chambers.
CREATE TABLE IF NOT EXISTS olven_mat.camara (
  id_camara       numeric PRIMARY KEY,
  codigo_camara   numeric NOT NULL UNIQUE,
  codigo_empresa  numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  descricao       varchar(60) NOT NULL,
  numero_camara   varchar(10),
  ativo           numeric(1) NOT NULL DEFAULT 1
);

-- Storage addresses of a warehouse inside a chamber; BUSCA is the code users type.
-- SITUACAO: L free, B blocked.
CREATE TABLE IF NOT EXISTS olven_mat.endereco_almoxarifado (
  id_endereco_almoxarifado  numeric PRIMARY KEY,
  codigo_almoxarifado       numeric NOT NULL REFERENCES olven_mat.almoxarifado,
  id_camara                 numeric NOT NULL REFERENCES olven_mat.camara,
  busca                     varchar(20) NOT NULL,
  descricao                 varchar(60) NOT NULL,
  situacao                  varchar(1) NOT NULL DEFAULT 'L' CHECK (situacao IN ('L', 'B')),
  ativo                     numeric(1) NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS endereco_almoxarifado_camara_idx ON olven_mat.endereco_almoxarifado (id_camara, codigo_almoxarifado);

-- Reasons for blocking an address.
CREATE TABLE IF NOT EXISTS olven_mat.motivo_bloqueio_endereco (
  id_motivo_bloqueio_endereco  numeric PRIMARY KEY,
  descricao                    varchar(100) NOT NULL
);

-- Blocking history of addresses; the latest row tells the state (TIPO B blocked, L released).
CREATE TABLE IF NOT EXISTS olven_mat.historico_bloqueio_endereco (
  id_historico_bloqueio_endereco  numeric PRIMARY KEY,
  id_endereco_almoxarifado        numeric NOT NULL REFERENCES olven_mat.endereco_almoxarifado ON DELETE CASCADE,
  id_motivo_bloqueio_endereco     numeric REFERENCES olven_mat.motivo_bloqueio_endereco,
  tipo                            varchar(1) NOT NULL CHECK (tipo IN ('B', 'L')),
  data                            timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  usuario                         varchar(30)
);
CREATE INDEX IF NOT EXISTS historico_bloqueio_endereco_idx
  ON olven_mat.historico_bloqueio_endereco (id_endereco_almoxarifado, id_historico_bloqueio_endereco);

-- Materials (stock items). TIPO_MATERIAL: P product (finished goods), M raw material,
-- E packaging, I input. SITUACAO: A active, I inactive.
CREATE TABLE IF NOT EXISTS olven_mat.material (
  codigo_material        numeric PRIMARY KEY,
  nome                   varchar(100) NOT NULL,
  tipo_material          varchar(1) NOT NULL CHECK (tipo_material IN ('P', 'M', 'E', 'I')),
  codigo_unidade_medida  varchar(6) NOT NULL REFERENCES olven_mat.unidade_medida,
  codigo_tipo_item_efd   varchar(2) REFERENCES olven_fis.tipo_item_efd,
  codigo_almoxarifado    numeric REFERENCES olven_mat.almoxarifado,
  id_layout_exp          numeric,
  situacao               varchar(1) NOT NULL DEFAULT 'A'
);

-- Blocking history of materials; the latest row tells the state (TIPO B blocked, L released).
CREATE TABLE IF NOT EXISTS olven_mat.historico_bloqueio_material (
  id_historico_bloqueio_material  numeric PRIMARY KEY,
  codigo_material                 numeric NOT NULL REFERENCES olven_mat.material ON DELETE CASCADE,
  tipo                            varchar(1) NOT NULL CHECK (tipo IN ('B', 'L')),
  data                            timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  motivo                          varchar(200),
  usuario                         varchar(30)
);
CREATE INDEX IF NOT EXISTS historico_bloqueio_material_idx
  ON olven_mat.historico_bloqueio_material (codigo_material, id_historico_bloqueio_material);

-- Stock movement types. CLASSIFICACAO R: reclassification; CONTABILIZAR 1: postings need a
-- ledger account (and a cost object when the account asks for one).
CREATE TABLE IF NOT EXISTS olven_mat.tipo_movimentacao (
  codigo_tipo_movimentacao  numeric PRIMARY KEY,
  descricao                 varchar(60) NOT NULL,
  classificacao             varchar(1),
  contabilizar              numeric(1) NOT NULL DEFAULT 0
);

-- Materials parameters of each company.
CREATE TABLE IF NOT EXISTS olven_mat.parametro_materiais (
  codigo_empresa         numeric(4) PRIMARY KEY REFERENCES olven_fis.empresa,
  utiliza_normativa_brc  numeric(1)
);

-- Material requisitions; TIPO_REQUISICAO M: consumption of a production order (ID_TABELA_PCP).
CREATE TABLE IF NOT EXISTS olven_mat.requisicao (
  id_requisicao    numeric PRIMARY KEY,
  codigo_empresa   numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  tipo_requisicao  varchar(1) NOT NULL,
  id_tabela_pcp    numeric,
  data             timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  usuario          varchar(30)
);
CREATE INDEX IF NOT EXISTS requisicao_ordem_idx ON olven_mat.requisicao (id_tabela_pcp) WHERE id_tabela_pcp IS NOT NULL;

-- Items of a requisition with the quantity actually taken out.
CREATE TABLE IF NOT EXISTS olven_mat.item_requisicao (
  id_item_requisicao   numeric PRIMARY KEY,
  id_requisicao        numeric NOT NULL REFERENCES olven_mat.requisicao ON DELETE CASCADE,
  codigo_material      numeric NOT NULL REFERENCES olven_mat.material,
  codigo_almoxarifado  numeric NOT NULL REFERENCES olven_mat.almoxarifado,
  quantidade           numeric(18, 6),
  quantidade_retirada  numeric(18, 6)
);
CREATE INDEX IF NOT EXISTS item_requisicao_req_idx ON olven_mat.item_requisicao (id_requisicao);

-- Stock balance per company, warehouse and material (kept by the stock movements below).
CREATE TABLE IF NOT EXISTS olven_mat.saldo_estoque (
  codigo_empresa       numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  codigo_almoxarifado  numeric NOT NULL REFERENCES olven_mat.almoxarifado,
  codigo_material      numeric NOT NULL REFERENCES olven_mat.material,
  quantidade           numeric(18, 6) NOT NULL DEFAULT 0,
  PRIMARY KEY (codigo_empresa, codigo_almoxarifado, codigo_material)
);

-- Stock movements: signed quantities (negative = consumption). Closing a production order
-- writes one row per consumed input, tied to the order and, for partial closings, to the
-- closing record; reopening marks exactly those rows reversed (ESTORNADO = 1) and gives the
-- quantity back to the balance.
CREATE SEQUENCE IF NOT EXISTS olven_mat.sq_movimento_estoque;
CREATE TABLE IF NOT EXISTS olven_mat.movimento_estoque (
  id_movimento_estoque        numeric PRIMARY KEY DEFAULT nextval('olven_mat.sq_movimento_estoque'),
  data                        timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  codigo_empresa              numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  codigo_almoxarifado         numeric NOT NULL REFERENCES olven_mat.almoxarifado,
  codigo_material             numeric NOT NULL REFERENCES olven_mat.material,
  quantidade                  numeric(18, 6) NOT NULL,
  id_tabela_pcp               numeric,
  id_tabela_pcp_encerramento  numeric,
  id_item_tabela_pcp_insumo   numeric,
  estornado                   numeric(1) NOT NULL DEFAULT 0,
  usuario                     varchar(30) DEFAULT session_user
);
CREATE INDEX IF NOT EXISTS movimento_estoque_ordem_idx ON olven_mat.movimento_estoque (id_tabela_pcp)
  WHERE id_tabela_pcp IS NOT NULL;
CREATE INDEX IF NOT EXISTS movimento_estoque_material_idx
  ON olven_mat.movimento_estoque (codigo_empresa, codigo_almoxarifado, codigo_material);

-- Entry categories of incoming notes.
CREATE TABLE IF NOT EXISTS olven_mat.categoria_entrada (
  sequencial_categoria_entrada  numeric PRIMARY KEY,
  descricao                     varchar(60) NOT NULL,
  codigo_modelo                 varchar(2)
);

-- Incoming notes (supplier deliveries, returns from outside processors). SITUACAO: A open,
-- C cancelled, R denied, D divergent, V warning, F closed.
CREATE TABLE IF NOT EXISTS olven_mat.nota_entrada (
  sequencial_nota_entrada       numeric PRIMARY KEY,
  codigo_empresa                numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  codigo_fornecedor             numeric NOT NULL REFERENCES olven_mat.fornecedor,
  sequencial_categoria_entrada  numeric REFERENCES olven_mat.categoria_entrada,
  sequencial_nota_fiscal        numeric REFERENCES olven_nfe.nota_fiscal,
  especie                       varchar(5),
  serie                         varchar(3),
  nota_entrada                  numeric(9) NOT NULL,
  situacao                      varchar(1) NOT NULL DEFAULT 'A',
  data_emissao                  timestamp(0),
  data_entrada                  timestamp(0)
);
CREATE INDEX IF NOT EXISTS nota_entrada_fornecedor_idx ON olven_mat.nota_entrada (codigo_fornecedor);

-- Exchanges with the integration service, one row per request (pending until resolved).
CREATE SEQUENCE IF NOT EXISTS olven_mat.sq_integracao_log;
CREATE TABLE IF NOT EXISTS olven_mat.integracao_log (
  id_integracao_log      numeric PRIMARY KEY,
  id_integracao_recurso  numeric NOT NULL REFERENCES olven_mat.integracao_recurso,
  timestamp_log          timestamp(0),
  identificador          varchar(100),
  chave                  varchar(100),
  situacao               varchar(100),
  json_envio             text,
  json_retorno           text,
  mensagem_retorno       text,
  resolve_integracao     numeric(1) NOT NULL DEFAULT 1 CHECK (resolve_integracao IN (0, 1)),
  id_resolve_integracao  numeric REFERENCES olven_mat.integracao_log
);
CREATE INDEX IF NOT EXISTS integracao_log_pendente_idx
  ON olven_mat.integracao_log (id_integracao_recurso, identificador, chave) WHERE resolve_integracao = 1;

-- The resource's integration pointer is the moment of its last exchange.
DO $$
BEGIN
  IF (SELECT data_type FROM information_schema.columns WHERE table_schema = 'olven_mat'
        AND table_name = 'integracao_recurso' AND column_name = 'ponteiro_integracao') <> 'timestamp without time zone' THEN
    ALTER TABLE olven_mat.integracao_recurso ALTER COLUMN ponteiro_integracao TYPE timestamp(0) USING NULL;
  END IF;
END $$;

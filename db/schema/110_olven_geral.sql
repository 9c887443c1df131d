-- General registers the module reads: business entities and their client and supplier roles,
-- fiscal data (countries, branches, ledger accounts, electronic invoices), staff, cost objects
-- and the cost calendar. Only the columns the module uses are kept, plus plain descriptions.

-- Business entities: customers, suppliers, livestock owners, outside processors.
CREATE TABLE IF NOT EXISTS olven_ven.entidade (
  id_entidade      numeric PRIMARY KEY,
  codigo_entidade  numeric NOT NULL UNIQUE,
  nome             varchar(100) NOT NULL,
  nome_fantasia    varchar(60),
  ativa            numeric(1) NOT NULL DEFAULT 1
);

-- Clients (an entity in its client role).
CREATE TABLE IF NOT EXISTS olven_fin.cliente (
  codigo_cliente  numeric PRIMARY KEY,
  id_entidade     numeric NOT NULL REFERENCES olven_ven.entidade,
  razao_social    varchar(100) NOT NULL
);
CREATE INDEX IF NOT EXISTS cliente_entidade_idx ON olven_fin.cliente (id_entidade);

-- Suppliers (an entity in its supplier role), with their sanitary inspection body and number.
CREATE TABLE IF NOT EXISTS olven_mat.fornecedor (
  codigo_fornecedor  numeric PRIMARY KEY,
  id_entidade        numeric NOT NULL REFERENCES olven_ven.entidade,
  razao_social       varchar(100) NOT NULL,
  orgao_sanitario    varchar(10),
  sif                varchar(10)
);
CREATE INDEX IF NOT EXISTS fornecedor_entidade_idx ON olven_mat.fornecedor (id_entidade);

-- Countries (destinations of export sales orders).
CREATE TABLE IF NOT EXISTS olven_fis.pais (
  id_pais    numeric PRIMARY KEY,
  descricao  varchar(60) NOT NULL,
  sigla      varchar(3)
);

-- Item types of the digital tax bookkeeping; a material with a type is a stock item.
CREATE TABLE IF NOT EXISTS olven_fis.tipo_item_efd (
  codigo_tipo_item_efd  varchar(2) PRIMARY KEY,
  descricao             varchar(60) NOT NULL
);

-- Branches: a company that is a branch of a head company shares its ledger accounts.
CREATE TABLE IF NOT EXISTS olven_fis.filial (
  codigo_empresa         numeric(4) PRIMARY KEY REFERENCES olven_fis.empresa,
  codigo_empresa_matriz  numeric(4) NOT NULL REFERENCES olven_fis.empresa
);

-- Ledger accounts of a company.
CREATE TABLE IF NOT EXISTS olven_fis.conta_contabil (
  codigo_conta_contabil  numeric PRIMARY KEY,
  codigo_empresa         numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  conta                  varchar(30) NOT NULL,
  descricao              varchar(100) NOT NULL,
  codigo_conta_pai       numeric REFERENCES olven_fis.conta_contabil,
  possui_centro_custo    numeric(1) NOT NULL DEFAULT 0,
  visivel_financeiro     numeric(1) NOT NULL DEFAULT 1,
  ativa                  numeric(1) NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS conta_contabil_empresa_idx ON olven_fis.conta_contabil (codigo_empresa, conta);
CREATE INDEX IF NOT EXISTS conta_contabil_pai_idx ON olven_fis.conta_contabil (codigo_conta_pai);

-- Staff; USERNAME is the database user of the employee.
CREATE TABLE IF NOT EXISTS olven_rh.funcionario (
  id_funcionario           numeric PRIMARY KEY,
  nome                     varchar(100) NOT NULL,
  username                 varchar(30) UNIQUE,
  encerrar_ordem_producao  numeric(1) NOT NULL DEFAULT 0
);

-- Cost objects (cost centres) that consumption is charged to.
CREATE TABLE IF NOT EXISTS olven_ger.objeto_custo (
  codigo_objeto_custo  numeric PRIMARY KEY,
  descricao            varchar(100) NOT NULL,
  ativo                numeric(1) NOT NULL DEFAULT 1
);

-- Cost objects each employee may charge.
CREATE TABLE IF NOT EXISTS olven_ger.objeto_custo_funcionario (
  codigo_objeto_custo  numeric NOT NULL REFERENCES olven_ger.objeto_custo,
  id_funcionario       numeric NOT NULL REFERENCES olven_rh.funcionario ON DELETE CASCADE,
  PRIMARY KEY (codigo_objeto_custo, id_funcionario)
);

-- Cost objects a ledger account accepts (none: any).
CREATE TABLE IF NOT EXISTS olven_fis.conta_contabil_objeto_custo (
  codigo_conta_contabil  numeric NOT NULL REFERENCES olven_fis.conta_contabil ON DELETE CASCADE,
  codigo_objeto_custo    numeric NOT NULL REFERENCES olven_ger.objeto_custo,
  PRIMARY KEY (codigo_conta_contabil, codigo_objeto_custo)
);

-- Budget commitments, by account number.
CREATE TABLE IF NOT EXISTS olven_ger.empenho (
  id_empenho      numeric PRIMARY KEY,
  codigo_empresa  numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  conta           varchar(30) NOT NULL,
  descricao       varchar(100)
);
CREATE INDEX IF NOT EXISTS empenho_conta_idx ON olven_ger.empenho (conta);

-- Cost bases in force: how the cost day of an order is chosen (CRITERIO_DATA_OP P: by the
-- schedule date, otherwise by the end date) for a unit and period.
CREATE TABLE IF NOT EXISTS olven_cst.base_custo (
  id_base_custo     numeric PRIMARY KEY,
  id_unidade        numeric(4) REFERENCES olven_fis.empresa,
  id_unidade_abate  numeric(4) REFERENCES olven_fis.empresa,
  data_inicial      timestamp(0) NOT NULL,
  data_final        timestamp(0),
  criterio_data_op  varchar(1)
);

-- Daily cost of the industrial units; a day with closing date and user is closed.
CREATE TABLE IF NOT EXISTS olven_cst.industrial (
  id_unidade          numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  data                timestamp(0) NOT NULL,
  data_fechamento     timestamp(0),
  usuario_fechamento  varchar(30),
  PRIMARY KEY (id_unidade, data)
);

-- Daily cost of slaughter; a day with closing date and user is closed.
CREATE TABLE IF NOT EXISTS olven_cst.abate (
  id_unidade          numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  data                timestamp(0) NOT NULL,
  data_fechamento     timestamp(0),
  usuario_fechamento  varchar(30),
  PRIMARY KEY (id_unidade, data)
);

-- Electronic invoices (the fiscal document behind an exit or entry note).
CREATE TABLE IF NOT EXISTS olven_nfe.nota_fiscal (
  sequencial_nota_fiscal  numeric PRIMARY KEY,
  codigo_empresa          numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  numero                  numeric(9) NOT NULL,
  serie                   varchar(3),
  codigo_modelo           varchar(2),
  forma_emissao           numeric(1),
  data_emissao            timestamp(0)
);

-- Items of an electronic invoice; returns from outside processors are classified by
-- TIPO_RETORNO_PRODUCAO_EXTERNA: MP raw material, SV service, IS inputs, EB packaging.
CREATE TABLE IF NOT EXISTS olven_nfe.item_nota (
  id_item_nota                   numeric PRIMARY KEY,
  sequencial_nota_fiscal         numeric NOT NULL REFERENCES olven_nfe.nota_fiscal ON DELETE CASCADE,
  codigo_material                numeric NOT NULL,
  quantidade                     numeric(15, 4) NOT NULL,
  unidade_medida                 varchar(6),
  cfop                           varchar(5),
  tipo_retorno_producao_externa  varchar(2) CHECK (tipo_retorno_producao_externa IN ('MP', 'SV', 'IS', 'EB'))
);
CREATE INDEX IF NOT EXISTS item_nota_nota_idx ON olven_nfe.item_nota (sequencial_nota_fiscal);

-- Sales: products, entities, sales orders and product receptions.

-- Business entities (customers, suppliers, outside processors).
CREATE TABLE IF NOT EXISTS olven_ven.entidade (
  id_entidade      numeric PRIMARY KEY,
  codigo_entidade  numeric NOT NULL UNIQUE,
  nome             varchar(100) NOT NULL,
  nome_fantasia    varchar(60)
);

-- Products sold and produced.
CREATE TABLE IF NOT EXISTS olven_ven.produto (
  sequencial_produto  numeric PRIMARY KEY,
  codigo_empresa      numeric(4) REFERENCES olven_fis.empresa,
  codigo_produto      varchar(20) NOT NULL,
  descricao           varchar(100) NOT NULL
);
CREATE INDEX IF NOT EXISTS produto_codigo_idx ON olven_ven.produto (codigo_produto);

-- Sales orders (contracts) that production serves.
CREATE TABLE IF NOT EXISTS olven_ven.ordem_venda (
  id_ordem_venda  numeric PRIMARY KEY,
  codigo_empresa  numeric(4) REFERENCES olven_fis.empresa,
  descricao       varchar(100)
);

-- Receptions of products bought from suppliers, consumed by orders.
CREATE TABLE IF NOT EXISTS olven_ven.recepcao_produto (
  id_recepcao_produto    numeric PRIMARY KEY,
  codigo_empresa         numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  id_entidade            numeric REFERENCES olven_ven.entidade,
  certificado_sanitario  varchar(30)
);

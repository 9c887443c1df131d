-- Sales: product lines, packaging, products and their label data, product compositions, sales
-- orders with their items, counter-marks and production distribution, product receptions,
-- order categories, outgoing notes and the product current account.
--
-- Code values:
--   linha.origem: P production (deboning), M offal, T hanging carcass, E sausages, I industrialized.
--   produto.movimentacao_producao: A automatic (weighed and labelled lots), M manual (typed).
--   produto.forma_movimentacao: C by box, L grouped by lot (needs pallet labels).
--   produto.calcula_validade_sobre: E from the label date, A from the slaughter date.
--   ordem_venda.pre_pagamento: P prepayment at production, F at billing.

-- Commercial product lines; PRODUTO_EXPORTACAO marks export lines (items need a sales order).
CREATE TABLE IF NOT EXISTS olven_ven.linha (
  sequencial_linha    numeric PRIMARY KEY,
  codigo_linha        varchar(10) NOT NULL UNIQUE,
  descricao           varchar(60) NOT NULL,
  origem              varchar(1) CHECK (origem IN ('P', 'M', 'T', 'E', 'I')),
  produto_exportacao  numeric(1) NOT NULL DEFAULT 0
);

-- Packaging (boxes) with their tare.
CREATE TABLE IF NOT EXISTS olven_ven.embalagem (
  id_embalagem  numeric PRIMARY KEY,
  descricao     varchar(60) NOT NULL,
  peso          numeric(15, 3)
);

-- Products sold and produced, with their label, storage, tare and yield data.
CREATE TABLE IF NOT EXISTS olven_ven.produto (
  sequencial_produto             numeric PRIMARY KEY,
  codigo_produto                 varchar(20) NOT NULL UNIQUE,
  descricao                      varchar(100) NOT NULL,
  codigo_material                numeric REFERENCES olven_mat.material,
  sequencial_linha               numeric REFERENCES olven_ven.linha,
  codigo_unidade_medida          varchar(6) REFERENCES olven_mat.unidade_medida,
  codigo_almoxarifado            numeric REFERENCES olven_mat.almoxarifado,
  id_grupo                       numeric,
  pertence_varias_familias       numeric(1) NOT NULL DEFAULT 0,
  movimentacao_producao          varchar(1) NOT NULL DEFAULT 'A' CHECK (movimentacao_producao IN ('A', 'M')),
  forma_movimentacao             varchar(1) NOT NULL DEFAULT 'C' CHECK (forma_movimentacao IN ('C', 'L')),
  id_ficha_tecnica               numeric,
  utiliza_pre_pesagem            numeric(1) NOT NULL DEFAULT 0,
  dias_validade                  numeric(5),
  calcula_validade_sobre         varchar(1) DEFAULT 'E' CHECK (calcula_validade_sobre IN ('E', 'A')),
  formato_padrao_data            varchar(20),
  peso_liquido                   numeric(15, 3),
  peso_bruto                     numeric(15, 3),
  quantidade_caixa_pallet        numeric(9),
  rendimento_padrao              numeric(9, 4),
  registro_rotulo                varchar(60),
  fator_rastreabilidade_desossa  numeric(15, 6),
  limite_peso_minimo             numeric(15, 3),
  limite_peso_maximo             numeric(15, 3),
  quantidade_minima_pecas        numeric(9),
  quantidade_maxima_pecas        numeric(9),
  id_embalagem                   numeric REFERENCES olven_ven.embalagem,
  embalagem_individual           numeric(15, 3),
  quantidade_embalagem           numeric(9),
  embalagem_coletiva             numeric(15, 3),
  tara_gancheira                 numeric(15, 3),
  tara_carretilha                numeric(15, 3),
  tara_vara                      numeric(15, 3),
  enderecar_automaticamente      numeric(1) NOT NULL DEFAULT 0,
  id_endereco_almoxarifado       numeric,
  id_camara                      numeric,
  id_idioma_etiqueta             numeric,
  id_layout_test_padrao          numeric,
  id_layout_test_secundario      numeric,
  id_layout_etq_interna          numeric,
  id_layout_etq_interna_sec      numeric,
  id_layout_etq_pallet           numeric
);
CREATE INDEX IF NOT EXISTS produto_material_idx ON olven_ven.produto (codigo_material);

-- Production data of a product: the label language.
CREATE TABLE IF NOT EXISTS olven_ven.produto_pcp (
  sequencial_produto  numeric PRIMARY KEY REFERENCES olven_ven.produto ON DELETE CASCADE,
  id_idioma           numeric
);

-- Label registration of a product per company (overrides the product's own).
CREATE TABLE IF NOT EXISTS olven_ven.produto_registro_rotulo (
  sequencial_produto  numeric NOT NULL REFERENCES olven_ven.produto ON DELETE CASCADE,
  codigo_empresa      numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  registro_rotulo     varchar(60) NOT NULL,
  PRIMARY KEY (sequencial_produto, codigo_empresa)
);

-- Product compositions: a parent product made of component products.
CREATE TABLE IF NOT EXISTS olven_ven.composicao (
  id_composicao            numeric PRIMARY KEY,
  sequencial_produto       numeric NOT NULL REFERENCES olven_ven.produto,
  sequencial_produto_filho numeric NOT NULL REFERENCES olven_ven.produto,
  quantidade               numeric(15, 4),
  UNIQUE (sequencial_produto, sequencial_produto_filho)
);

-- Export payment forms and the advance they require (percent of the order value).
CREATE TABLE IF NOT EXISTS olven_ven.forma_pagamento_exportacao (
  id_forma_pagamento_exportacao  numeric PRIMARY KEY,
  descricao                      varchar(60) NOT NULL,
  percentual_adiantamento        numeric(9, 4)
);

-- Sales orders (contracts) that production serves; ID_DESTINO_ABATE is the slaughter destination
-- (market) of the goods, ID_PAIS the destination country of an export.
CREATE TABLE IF NOT EXISTS olven_ven.ordem_venda (
  id_ordem_venda                 numeric PRIMARY KEY,
  codigo_empresa                 numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  descricao                      varchar(100),
  codigo_cliente                 numeric REFERENCES olven_fin.cliente,
  id_destino_abate               numeric,
  id_pais                        numeric REFERENCES olven_fis.pais,
  referencia_cliente             varchar(30),
  referencia_frigorifico         varchar(30),
  situacao_conclusao_expedicao   numeric(1) NOT NULL DEFAULT 0,
  pre_pagamento                  varchar(1) CHECK (pre_pagamento IN ('P', 'F')),
  id_forma_pagamento_exportacao  numeric REFERENCES olven_ven.forma_pagamento_exportacao,
  data_emissao                   timestamp(0) DEFAULT localtimestamp(0)
);

-- Items of a sales order: product, quantity, unit (U boxes, P weight) and the label layouts the
-- customer demands.
CREATE TABLE IF NOT EXISTS olven_ven.ordem_venda_item (
  id_ordem_venda_item  numeric PRIMARY KEY,
  id_ordem_venda       numeric NOT NULL REFERENCES olven_ven.ordem_venda ON DELETE CASCADE,
  sequencial_produto   numeric NOT NULL REFERENCES olven_ven.produto,
  quantidade           numeric(15, 3) NOT NULL,
  tipo_unidade         varchar(1) NOT NULL DEFAULT 'P' CHECK (tipo_unidade IN ('U', 'P')),
  valor_unitario       numeric(15, 4),
  layout_testeira      numeric,
  layout_interna       numeric,
  id_ficha_tecnica     numeric
);
CREATE INDEX IF NOT EXISTS ordem_venda_item_ov_idx ON olven_ven.ordem_venda_item (id_ordem_venda, sequencial_produto);
CREATE INDEX IF NOT EXISTS ordem_venda_item_produto_idx ON olven_ven.ordem_venda_item (sequencial_produto);

-- Payment items tied to a sales order (TIPO A: advance payment) and the value they cover.
CREATE TABLE IF NOT EXISTS olven_fin.ordem_pagamento_item (
  id_ordem_pagamento_item  numeric PRIMARY KEY,
  id_ordem_venda           numeric NOT NULL REFERENCES olven_ven.ordem_venda ON DELETE CASCADE,
  tipo                     varchar(1) NOT NULL,
  total_valor_vinculado    numeric(15, 2) NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS ordem_pagamento_item_ov_idx ON olven_fin.ordem_pagamento_item (id_ordem_venda);

-- Counter-marks of a sales order (customer's own marking of the goods).
CREATE TABLE IF NOT EXISTS olven_ven.ordem_venda_contra_marca (
  id_ordem_venda_contra_marca  numeric PRIMARY KEY,
  id_ordem_venda               numeric NOT NULL REFERENCES olven_ven.ordem_venda ON DELETE CASCADE,
  contra_marca                 varchar(60) NOT NULL
);
CREATE INDEX IF NOT EXISTS ordem_venda_contra_marca_ov_idx ON olven_ven.ordem_venda_contra_marca (id_ordem_venda);

-- Quantities of a sales-order item under a counter-mark.
CREATE TABLE IF NOT EXISTS olven_ven.ordem_venda_contra_marca_item (
  id_ov_contra_marca_item      numeric PRIMARY KEY,
  id_ordem_venda_contra_marca  numeric NOT NULL REFERENCES olven_ven.ordem_venda_contra_marca ON DELETE CASCADE,
  id_ordem_venda_item          numeric NOT NULL REFERENCES olven_ven.ordem_venda_item ON DELETE CASCADE,
  quantidade                   numeric(15, 3) NOT NULL
);

-- Export parameters of each company; DISTRIBUI_PRODUCAO_ENCOMENDADA: sales orders are split into
-- production quotas per company.
CREATE TABLE IF NOT EXISTS olven_ven.parametro_exportacao (
  codigo_empresa                  numeric(4) PRIMARY KEY REFERENCES olven_fis.empresa,
  distribui_producao_encomendada  numeric(1) NOT NULL DEFAULT 0
);

-- Production quota of a sales-order product for a producing company.
CREATE TABLE IF NOT EXISTS olven_ven.item_distribuicao_producao (
  id_item_distribuicao_producao  numeric PRIMARY KEY,
  id_ordem_venda                 numeric NOT NULL REFERENCES olven_ven.ordem_venda ON DELETE CASCADE,
  codigo_empresa                 numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  sequencial_produto             numeric NOT NULL REFERENCES olven_ven.produto,
  quantidade                     numeric(15, 3) NOT NULL,
  UNIQUE (id_ordem_venda, codigo_empresa, sequencial_produto)
);

-- Receptions of goods bought from a supplier, with the sanitary certificate. TIPO_RASTREABILIDADE
-- P: finished products traced item by item (RECEPCAO_ITEM_RASTREADO).
CREATE TABLE IF NOT EXISTS olven_ven.recepcao_produto (
  id_recepcao_produto            numeric PRIMARY KEY,
  codigo_empresa                 numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  id_entidade                    numeric REFERENCES olven_ven.entidade,
  id_pecuarista                  numeric,
  data_recepcao                  timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  nota_entrada                   numeric(9),
  tipo_certificado               varchar(20),
  certificado_sanitario          varchar(30),
  utiliza_rastreabilidade_abate  numeric(1) NOT NULL DEFAULT 0,
  tipo_rastreabilidade           varchar(1)
);
CREATE INDEX IF NOT EXISTS recepcao_produto_empresa_idx ON olven_ven.recepcao_produto (codigo_empresa, data_recepcao);

-- Items of a reception.
CREATE TABLE IF NOT EXISTS olven_ven.item_recepcao_produto (
  id_item_recepcao_produto  numeric PRIMARY KEY,
  id_recepcao_produto       numeric NOT NULL REFERENCES olven_ven.recepcao_produto ON DELETE CASCADE,
  sequencial_produto        numeric NOT NULL REFERENCES olven_ven.produto,
  quantidade                numeric(15, 3),
  peso                      numeric(15, 3)
);
CREATE INDEX IF NOT EXISTS item_recepcao_produto_rec_idx ON olven_ven.item_recepcao_produto (id_recepcao_produto);

-- Order categories; BENEFICIAMENTO_EXTERNO marks shipments to outside processors.
CREATE TABLE IF NOT EXISTS olven_ven.categoria_pedido (
  sequencial_categoria_pedido  numeric PRIMARY KEY,
  descricao                    varchar(60) NOT NULL,
  codigo_modelo                varchar(2),
  beneficiamento_externo       numeric(1) NOT NULL DEFAULT 0
);

-- Customer orders (billing side of a shipment).
CREATE TABLE IF NOT EXISTS olven_ven.pedido (
  id_pedido                    numeric PRIMARY KEY,
  codigo_empresa               numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  codigo_cliente               numeric REFERENCES olven_fin.cliente,
  sequencial_categoria_pedido  numeric REFERENCES olven_ven.categoria_pedido,
  data_pedido                  timestamp(0) DEFAULT localtimestamp(0)
);

-- Outgoing notes (shipments). SITUACAO: G generated, I authorized, C cancelled, R denied,
-- other divergent.
CREATE TABLE IF NOT EXISTS olven_mat.nota_saida (
  sequencial_nota_saida        numeric PRIMARY KEY,
  codigo_empresa               numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  codigo_cliente               numeric NOT NULL REFERENCES olven_fin.cliente,
  id_pedido                    numeric REFERENCES olven_ven.pedido,
  sequencial_categoria_pedido  numeric REFERENCES olven_ven.categoria_pedido,
  sequencial_nota_fiscal       numeric REFERENCES olven_nfe.nota_fiscal,
  especie                      varchar(5),
  serie                        varchar(3),
  nota_saida                   numeric(9) NOT NULL,
  situacao                     varchar(1) NOT NULL DEFAULT 'G',
  data_emissao                 timestamp(0),
  data_saida                   timestamp(0)
);
CREATE INDEX IF NOT EXISTS nota_saida_cliente_idx ON olven_mat.nota_saida (codigo_cliente);

-- Product current account: stock movements of products (OPERACAO E entry, S exit); DOCUMENTO is
-- the originating document (the order id for production), ID_PESAGEM_DESOSSA the deboning
-- weighing that caused it. QUANTIDADE is the count, QUANTIDADE2 the weight.
CREATE TABLE IF NOT EXISTS olven_ven.conta_corrente_produto (
  id_conta_corrente_produto  numeric PRIMARY KEY,
  codigo_empresa             numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  codigo_almoxarifado        numeric REFERENCES olven_mat.almoxarifado,
  sequencial_produto         numeric NOT NULL REFERENCES olven_ven.produto,
  codigo_tipo_movimentacao   numeric REFERENCES olven_mat.tipo_movimentacao,
  operacao                   varchar(1) NOT NULL CHECK (operacao IN ('E', 'S')),
  documento                  varchar(30),
  data                       timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  quantidade                 numeric(15, 3),
  quantidade2                numeric(15, 3),
  id_pesagem_desossa         numeric
);
CREATE INDEX IF NOT EXISTS conta_corrente_produto_doc_idx ON olven_ven.conta_corrente_produto (documento);
CREATE INDEX IF NOT EXISTS conta_corrente_produto_pesagem_idx ON olven_ven.conta_corrente_produto (id_pesagem_desossa)
  WHERE id_pesagem_desossa IS NOT NULL;

-- Export layouts also describe label files: file prefix and extension, kind, the company that
-- owns them and the statement (with the parameter :codigo_produto) that fetches the data.
ALTER TABLE olven_ven.layout_exp
  ADD COLUMN IF NOT EXISTS codigo_empresa  numeric(4),
  ADD COLUMN IF NOT EXISTS prefixo         varchar(20),
  ADD COLUMN IF NOT EXISTS extensao        varchar(10),
  ADD COLUMN IF NOT EXISTS tipo            varchar(1),
  ADD COLUMN IF NOT EXISTS sql             text;

-- Records (output lines) of a layout, in ORDEM.
CREATE TABLE IF NOT EXISTS olven_ven.layout_exp_registro (
  id_layout_exp_registro  numeric PRIMARY KEY,
  id_layout_exp           numeric NOT NULL REFERENCES olven_ven.layout_exp ON DELETE CASCADE,
  ordem                   numeric(4) NOT NULL,
  descricao               varchar(60)
);
CREATE INDEX IF NOT EXISTS layout_exp_registro_layout_idx ON olven_ven.layout_exp_registro (id_layout_exp, ordem);

-- Fields of a layout record, in ORDEM: TIPO V takes the column CONTEUDO of the layout statement
-- formatted with FORMATO, any other TIPO writes CONTEUDO as constant text; TAMANHO is the width.
CREATE TABLE IF NOT EXISTS olven_ven.layout_exp_campo (
  id_layout_exp_campo     numeric PRIMARY KEY,
  id_layout_exp_registro  numeric NOT NULL REFERENCES olven_ven.layout_exp_registro ON DELETE CASCADE,
  ordem                   numeric(4) NOT NULL,
  nome                    varchar(60),
  tipo                    varchar(1) NOT NULL,
  formato                 varchar(60),
  tamanho                 numeric(4) NOT NULL,
  conteudo                varchar(400)
);
CREATE INDEX IF NOT EXISTS layout_exp_campo_registro_idx ON olven_ven.layout_exp_campo (id_layout_exp_registro, ordem);

-- Production planning master data: lines and their steps, processes, families, company
-- parameters, lot parameters, origins, shifts, languages and who may use which line.
--
-- Code values used here:
--   linha_producao.tipo_processo: D Desossa, M Miúdos, T Tendal, E Embutidos, I Industrializado,
--     B beneficiamento externo (lines whose production is done by an outside processor).
--   linha_producao_processo.pesagem_entrada / pesagem_saida: A automatic weighing, M manual.
--   linha_producao.valida_data_encerramento_op: M end date not before the last production,
--     I end date equal to the last production, other: no check.
--   linha_producao.forma_entrada_padrao: M manual entry of raw-material weighings, A automatic.
--   grupo.apuracao_rendimento: R standard yield, D complementary yield, P (or null) ordinary group.
--   parametro_lote.operacao: PR production, RP reprocessing, RC reclassification;
--     parametro_lote.origem: P production, other values are the host's own.
--   procedencia.metodo_custo_mp: NF purchase invoice, AB slaughter of the chosen day, ANT slaughter
--     of the day before, MAN manual valuation, CMP weighted average cost.
--   ficha_tecnica.tipo: P finished product, C component; ficha_tecnica_item.tipo: C component
--     sheet, M material, G group; ficha_tecnica_item.especie: M raw material, E packaging, I input.

-- Production processes (steps a line may go through).
CREATE TABLE IF NOT EXISTS olven_pcp.processo (
  id_processo  numeric PRIMARY KEY,
  descricao    varchar(60) NOT NULL,
  ativo        numeric(1) NOT NULL DEFAULT 1
);

-- Production lines, their process type, warehouses and behaviour flags.
CREATE TABLE IF NOT EXISTS olven_pcp.linha_producao (
  id_linha_producao               numeric PRIMARY KEY,
  codigo_empresa                  numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  descricao                       varchar(60) NOT NULL,
  tipo_processo                   varchar(1) NOT NULL CHECK (tipo_processo IN ('D', 'M', 'T', 'E', 'I', 'B')),
  ativa                           numeric(1) NOT NULL DEFAULT 1,
  codigo_almoxarifado_producao    numeric,
  codigo_almoxarifado_insumo      numeric,
  codigo_objeto_custo             numeric,
  operacao_producao               numeric(1) NOT NULL DEFAULT 1,
  operacao_reprocesso             numeric(1) NOT NULL DEFAULT 0,
  operacao_reclassificacao        numeric(1) NOT NULL DEFAULT 0,
  pesagem                         numeric(1) NOT NULL DEFAULT 0,
  gera_requisicao_automatica      numeric(1) NOT NULL DEFAULT 0,
  forma_entrada_padrao            varchar(1),
  data_producao_igual_program     numeric(1) NOT NULL DEFAULT 0,
  valida_data_encerramento_op     varchar(1),
  dias_limite_data_abate          numeric(4),
  dias_futuro_data_etiqueta       numeric(4),
  obriga_ordem_recebimento_op     numeric(1) NOT NULL DEFAULT 0,
  utiliza_turno_producao          numeric(1) NOT NULL DEFAULT 0,
  utiliza_mix_corte               numeric(1) NOT NULL DEFAULT 0,
  possui_etapas_producao          numeric(1) NOT NULL DEFAULT 0,
  gera_materia_prima_produto      numeric(1) NOT NULL DEFAULT 0,
  informar_qtde_pecas             numeric(1) NOT NULL DEFAULT 0,
  lote_abate_etiqueta             numeric(1) NOT NULL DEFAULT 0,
  lote_abate_etiqueta_op          numeric(1) NOT NULL DEFAULT 0,
  lote_abate_etiqueta_op_default  numeric(1) NOT NULL DEFAULT 0,
  utiliza_un_medida_insumo_cons   numeric(1) NOT NULL DEFAULT 0,
  editar_modificar_tara           numeric(1) NOT NULL DEFAULT 0,
  permite_fechar_op_elaboracao    numeric(1) NOT NULL DEFAULT 0,
  permite_informar_dias_validade  numeric(1) NOT NULL DEFAULT 0,
  reabertura_producao             numeric(4),
  controlar_insumo                numeric(1) NOT NULL DEFAULT 0,
  tipo_movimentacao_requisicao    numeric,
  ativar_validacao_procedencia    numeric(1) NOT NULL DEFAULT 0,
  producao_conjunta               numeric(1) NOT NULL DEFAULT 0,
  codigo_conta_contabil_consumo   numeric
);
CREATE INDEX IF NOT EXISTS linha_producao_empresa_idx ON olven_pcp.linha_producao (codigo_empresa);

-- Steps of a line, in sequence, with how entries and exits are weighed.
CREATE TABLE IF NOT EXISTS olven_pcp.linha_producao_processo (
  id_linha_producao_processo  numeric PRIMARY KEY,
  id_linha_producao           numeric NOT NULL REFERENCES olven_pcp.linha_producao ON DELETE CASCADE,
  sequencia                   numeric(4) NOT NULL,
  id_processo                 numeric NOT NULL REFERENCES olven_pcp.processo,
  pesagem_entrada             varchar(1) NOT NULL DEFAULT 'M' CHECK (pesagem_entrada IN ('A', 'M')),
  pesagem_saida               varchar(1) NOT NULL DEFAULT 'M' CHECK (pesagem_saida IN ('A', 'M')),
  imprimir_etiqueta           numeric(1) NOT NULL DEFAULT 0,
  agrupar                     numeric(1) NOT NULL DEFAULT 0,
  codigo_almoxarifado         numeric,
  UNIQUE (id_linha_producao, id_processo)
);

-- Which database users may work with which production line.
CREATE TABLE IF NOT EXISTS olven_pcp.usuario_linha_producao (
  usuario            varchar(30) NOT NULL,
  id_linha_producao  numeric NOT NULL REFERENCES olven_pcp.linha_producao ON DELETE CASCADE,
  PRIMARY KEY (usuario, id_linha_producao)
);
CREATE INDEX IF NOT EXISTS usuario_linha_producao_linha_idx ON olven_pcp.usuario_linha_producao (id_linha_producao);

-- Product families planned by the orders (head or units, average weight, total yield in percent).
CREATE TABLE IF NOT EXISTS olven_pcp.familia (
  id_familia        numeric PRIMARY KEY,
  codigo_empresa    numeric(4) REFERENCES olven_fis.empresa,
  codigo_familia    varchar(10) NOT NULL,
  descricao         varchar(60) NOT NULL,
  tipo_processo     varchar(1) CHECK (tipo_processo IN ('D', 'M', 'T', 'E', 'I', 'B')),
  peso_medio        numeric(15, 4),
  rendimento_total  numeric(9, 4),
  ativo             numeric(1) NOT NULL DEFAULT 1
);
CREATE UNIQUE INDEX IF NOT EXISTS familia_codigo_idx ON olven_pcp.familia (codigo_familia);

-- Production parameters of each company.
CREATE TABLE IF NOT EXISTS olven_pcp.parametros (
  codigo_empresa                  numeric(4) PRIMARY KEY REFERENCES olven_fis.empresa,
  finaliza_ordem_automatico       numeric(1) NOT NULL DEFAULT 0,
  usa_ordem_producao_generica     numeric(1) NOT NULL DEFAULT 0,
  filtrar_ordem_venda_linha       numeric(1) NOT NULL DEFAULT 0,
  localiza_materia_prima_desossa  numeric(1) NOT NULL DEFAULT 0,
  dias_limite_prod_retroativa     numeric(4),
  lote_producao                   numeric(1) NOT NULL DEFAULT 0,
  percentual_variacao_peso        numeric(9, 4),
  informar_layout_reprocesso      numeric(1) NOT NULL DEFAULT 0,
  exibir_fator_ficha              numeric(1) NOT NULL DEFAULT 0,
  relaciona_recepcao_com_op       numeric(1) NOT NULL DEFAULT 0,
  exige_produto_materia_prima_op  numeric(1) NOT NULL DEFAULT 0,
  imprime_lote_abate_testeira     numeric(1) NOT NULL DEFAULT 0,
  controla_producao_terminal      numeric(1) NOT NULL DEFAULT 0,
  certificado_recepcao_etiqueta   numeric(1) NOT NULL DEFAULT 0,
  id_layout_exp                   numeric,
  codigo_material                 numeric
);

-- Production shifts; ids 1 to 4 are the shifts an order may be planned in.
CREATE TABLE IF NOT EXISTS olven_pcp.turno_producao (
  id_turno_producao  numeric PRIMARY KEY,
  descricao          varchar(60) NOT NULL
);

-- Users allowed to release schedules: L release, D undo a release, A both.
CREATE TABLE IF NOT EXISTS olven_pcp.parametro_usuario_liberacao (
  usuario         varchar(30) NOT NULL,
  tipo_permissao  varchar(1) NOT NULL CHECK (tipo_permissao IN ('L', 'D', 'A')),
  PRIMARY KEY (usuario, tipo_permissao)
);

-- Label languages.
CREATE TABLE IF NOT EXISTS olven_pcp.idioma (
  id_idioma  numeric PRIMARY KEY,
  descricao  varchar(60) NOT NULL
);

-- Colours (of technical-sheet items and labels).
CREATE TABLE IF NOT EXISTS olven_pcp.cor (
  id_cor     numeric PRIMARY KEY,
  descricao  varchar(60) NOT NULL
);

-- Origins (procedências) of raw material and how their cost is valued.
CREATE TABLE IF NOT EXISTS olven_pcp.procedencia (
  id_procedencia   numeric PRIMARY KEY,
  descricao        varchar(60) NOT NULL,
  metodo_custo_mp  varchar(3)
);

-- Production lot parameters: the lot number an item or raw material is produced under.
CREATE SEQUENCE IF NOT EXISTS olven_pcp.sq_parametro_lote;
CREATE TABLE IF NOT EXISTS olven_pcp.parametro_lote (
  id_parametro_lote  numeric PRIMARY KEY DEFAULT nextval('olven_pcp.sq_parametro_lote'),
  codigo_empresa     numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  numero_lote        numeric NOT NULL,
  descricao          varchar(60) NOT NULL,
  origem             varchar(1),
  operacao           varchar(2) NOT NULL CHECK (operacao IN ('PR', 'RP', 'RC')),
  rendimento         numeric(1) NOT NULL DEFAULT 0,
  sobra_producao     numeric(1) NOT NULL DEFAULT 0,
  UNIQUE (codigo_empresa, numero_lote, operacao, sobra_producao)
);

-- Users allowed to weigh under a lot (USUARIO: the user's name, compared by equality).
CREATE TABLE IF NOT EXISTS olven_pcp.parametro_lote_usuario (
  id_parametro_lote  numeric NOT NULL REFERENCES olven_pcp.parametro_lote ON DELETE CASCADE,
  usuario            varchar(30) NOT NULL,
  PRIMARY KEY (id_parametro_lote, usuario)
);

-- Scales and weighing terminals.
CREATE TABLE IF NOT EXISTS olven_pcp.parametro_balanca (
  id_parametro_balanca      numeric PRIMARY KEY,
  codigo_empresa            numeric(4) REFERENCES olven_fis.empresa,
  nome_alias                varchar(60) NOT NULL,
  utiliza_terminal_desossa  numeric(1) NOT NULL DEFAULT 0
);

-- Groups of products of a family; yield groups (APURACAO_RENDIMENTO R or D) name the product
-- their yield becomes.
CREATE TABLE IF NOT EXISTS olven_pcp.grupo (
  id_grupo             numeric PRIMARY KEY,
  id_familia           numeric REFERENCES olven_pcp.familia,
  codigo_grupo         varchar(10),
  descricao            varchar(60) NOT NULL,
  apuracao_rendimento  varchar(1) CHECK (apuracao_rendimento IN ('R', 'D', 'P')),
  rendimento_padrao    numeric(9, 4),
  sequencial_produto   numeric REFERENCES olven_ven.produto
);
CREATE INDEX IF NOT EXISTS grupo_familia_idx ON olven_pcp.grupo (id_familia);

-- Raw-material products belonging to a group.
CREATE TABLE IF NOT EXISTS olven_pcp.grupo_materia_prima (
  id_grupo            numeric NOT NULL REFERENCES olven_pcp.grupo ON DELETE CASCADE,
  sequencial_produto  numeric NOT NULL REFERENCES olven_ven.produto,
  PRIMARY KEY (id_grupo, sequencial_produto)
);

-- Production lots a family may use.
CREATE TABLE IF NOT EXISTS olven_pcp.familia_lote (
  id_familia         numeric NOT NULL REFERENCES olven_pcp.familia ON DELETE CASCADE,
  id_parametro_lote  numeric NOT NULL REFERENCES olven_pcp.parametro_lote ON DELETE CASCADE,
  PRIMARY KEY (id_familia, id_parametro_lote)
);

-- Raw materials (materials) of a family.
CREATE TABLE IF NOT EXISTS olven_pcp.familia_materia_prima (
  id_familia       numeric NOT NULL REFERENCES olven_pcp.familia ON DELETE CASCADE,
  codigo_material  numeric NOT NULL REFERENCES olven_mat.material,
  PRIMARY KEY (id_familia, codigo_material)
);

-- Registered mixes of cuts.
CREATE TABLE IF NOT EXISTS olven_pcp.mix_corte (
  id_mix_corte    numeric PRIMARY KEY,
  codigo_empresa  numeric(4) REFERENCES olven_fis.empresa,
  descricao       varchar(60) NOT NULL,
  ativo           numeric(1) NOT NULL DEFAULT 1
);

-- Composition of a mix of cuts (ours): per unit of mix programmed, the products to produce
-- (TIPO I: an order item) and the raw materials to consume (TIPO M: a raw-material row), each
-- with its quantity (FATOR) and optional process. The server turns an order's mix rows into
-- its items and raw materials with it.
CREATE TABLE IF NOT EXISTS olven_pcp.mix_corte_item (
  id_mix_corte_item   numeric PRIMARY KEY,
  id_mix_corte        numeric NOT NULL REFERENCES olven_pcp.mix_corte ON DELETE CASCADE,
  tipo                varchar(1) NOT NULL CHECK (tipo IN ('I', 'M')),
  sequencial_produto  numeric NOT NULL REFERENCES olven_ven.produto,
  fator               numeric(15, 6) NOT NULL,
  id_processo         numeric REFERENCES olven_pcp.processo,
  UNIQUE (id_mix_corte, tipo, sequencial_produto)
);

-- Technical sheets (bills of materials) of products and components. FATOR is the quantity of
-- product the item quantities refer to (consumption per unit = item QUANTIDADE / FATOR).
CREATE TABLE IF NOT EXISTS olven_pcp.ficha_tecnica (
  id_ficha_tecnica       numeric PRIMARY KEY,
  codigo_empresa         numeric(4) REFERENCES olven_fis.empresa,
  descricao              varchar(100) NOT NULL,
  tipo                   varchar(1) NOT NULL DEFAULT 'P' CHECK (tipo IN ('P', 'C')),
  sequencial_produto     numeric REFERENCES olven_ven.produto,
  id_cor                 numeric REFERENCES olven_pcp.cor,
  codigo_unidade_medida  varchar(6) REFERENCES olven_mat.unidade_medida,
  fator                  numeric(15, 6) NOT NULL DEFAULT 1 CHECK (fator > 0),
  ativa                  numeric(1) NOT NULL DEFAULT 1
);

-- Items of a technical sheet, as a tree (ID_FICHA_TECNICA_ITEM_PAI): materials with their kind
-- (ESPECIE) and planned quantity, component sheets and groups.
CREATE TABLE IF NOT EXISTS olven_pcp.ficha_tecnica_item (
  id_ficha_tecnica_item        numeric PRIMARY KEY,
  id_ficha_tecnica             numeric NOT NULL REFERENCES olven_pcp.ficha_tecnica ON DELETE CASCADE,
  id_ficha_tecnica_item_pai    numeric REFERENCES olven_pcp.ficha_tecnica_item ON DELETE CASCADE,
  tipo                         varchar(1) NOT NULL CHECK (tipo IN ('C', 'M', 'G')),
  sequencia                    numeric(4),
  descricao                    varchar(100),
  id_ficha_tecnica_componente  numeric REFERENCES olven_pcp.ficha_tecnica,
  codigo_material              numeric REFERENCES olven_mat.material,
  especie                      varchar(1) CHECK (especie IN ('M', 'E', 'I')),
  quantidade                   numeric(18, 6),
  consumo_real                 numeric(18, 6),
  codigo_unidade_medida        varchar(6) REFERENCES olven_mat.unidade_medida,
  id_cor                       numeric REFERENCES olven_pcp.cor,
  id_processo                  numeric REFERENCES olven_pcp.processo,
  permite_alteracao            numeric(1) NOT NULL DEFAULT 0,
  requisicao                   numeric(1) NOT NULL DEFAULT 1
);
CREATE INDEX IF NOT EXISTS ficha_tecnica_item_ficha_idx ON olven_pcp.ficha_tecnica_item (id_ficha_tecnica);
CREATE INDEX IF NOT EXISTS ficha_tecnica_item_pai_idx ON olven_pcp.ficha_tecnica_item (id_ficha_tecnica_item_pai);

-- Substitute materials of a technical-sheet item.
CREATE TABLE IF NOT EXISTS olven_pcp.ficha_tecnica_item_sub (
  id_ficha_tecnica_item  numeric NOT NULL REFERENCES olven_pcp.ficha_tecnica_item ON DELETE CASCADE,
  codigo_material        numeric NOT NULL REFERENCES olven_mat.material,
  PRIMARY KEY (id_ficha_tecnica_item, codigo_material)
);

-- Processes a technical sheet goes through, in order.
CREATE TABLE IF NOT EXISTS olven_pcp.ficha_tecnica_processo (
  id_ficha_tecnica  numeric NOT NULL REFERENCES olven_pcp.ficha_tecnica ON DELETE CASCADE,
  id_processo       numeric NOT NULL REFERENCES olven_pcp.processo,
  ordem             numeric(4) NOT NULL,
  PRIMARY KEY (id_ficha_tecnica, id_processo)
);

-- Unit conversions of a technical sheet.
CREATE TABLE IF NOT EXISTS olven_pcp.ficha_tecnica_unidade (
  id_ficha_tecnica       numeric NOT NULL REFERENCES olven_pcp.ficha_tecnica ON DELETE CASCADE,
  codigo_unidade_medida  varchar(6) NOT NULL REFERENCES olven_mat.unidade_medida,
  fator                  numeric(18, 6) NOT NULL,
  PRIMARY KEY (id_ficha_tecnica, codigo_unidade_medida)
);

-- Production planning master data: lines and their steps, processes, families, company
-- parameters, lot parameters, origins, shifts, languages and who may use which line.
--
-- Code values used here:
--   linha_producao.tipo_processo: D Desossa, M Miúdos, T Tendal, E Embutidos, I Industrializado,
--     B beneficiamento externo (lines whose production is done by an outside processor).
--   linha_producao_processo.pesagem_entrada / pesagem_saida: A automatic weighing, M manual.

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
  ativar_validacao_procedencia    numeric(1) NOT NULL DEFAULT 0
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
  peso_medio        numeric(15, 4),
  rendimento_total  numeric(9, 4)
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
  exibir_fator_ficha              numeric(1) NOT NULL DEFAULT 0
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

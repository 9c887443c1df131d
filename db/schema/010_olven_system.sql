-- System tables of the host: configuration, audit, session hand-over, companies, scratch lists,
-- integration configuration and accounting inconsistencies.

-- Identity of the current database session: backend pid plus the server's and the session's
-- start, so that a pid reused by a later session never sees rows left by an earlier one. The
-- session's start is visible to the session's own login role only: the function runs with its
-- owner's rights so that the identity stays the same after SET ROLE olven_user. Moments are
-- written as epoch microseconds, which no time-zone setting changes.
CREATE OR REPLACE FUNCTION olven.sessao_atual() RETURNS text
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT pg_backend_pid()::text
         || '@' || coalesce((extract(epoch FROM pg_postmaster_start_time()) * 1000000)::bigint::text, '')
         || '@' || coalesce((SELECT (extract(epoch FROM a.backend_start) * 1000000)::bigint::text
                               FROM pg_stat_get_activity(pg_backend_pid()) a), '')
$$;

-- Session-private tables: the rows live in a table "<name>_dados" with a SESSAO column that
-- application users cannot reach; they use the view "<name>", which shows and changes only the
-- current session's rows. The views are security barriers: a condition or function of the
-- user's own query only ever sees rows that already passed the session filter.

-- One-row table of the system's configuration switches (columns read by name).
CREATE TABLE IF NOT EXISTS olven.config_olven (
  id_config_olven      numeric(1)   NOT NULL DEFAULT 1 PRIMARY KEY CHECK (id_config_olven = 1),
  ativa_log_auditoria  numeric(1)
);

-- Audit log of changes of interest.
CREATE TABLE IF NOT EXISTS olven.log_olven (
  id_log_olven  bigserial PRIMARY KEY,
  usuario       varchar(30),
  data          timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  form          varchar(100),
  action        varchar(30),
  observacao    varchar(4000)
);
CREATE INDEX IF NOT EXISTS log_olven_data_idx ON olven.log_olven (data);

-- Session parameter hand-over rows (host to module); each session sees only its own rows.
CREATE TABLE IF NOT EXISTS olven.olven_session_dados (
  sessao   text NOT NULL DEFAULT olven.sessao_atual(),
  name     varchar(100) NOT NULL,
  c_value  varchar(4000),
  n_value  numeric,
  d_value  timestamp(0)
);
CREATE INDEX IF NOT EXISTS olven_session_dados_sessao_idx ON olven.olven_session_dados (sessao);
CREATE OR REPLACE VIEW olven.olven_session WITH (security_barrier) AS
  SELECT name, c_value, n_value, d_value FROM olven.olven_session_dados
   WHERE sessao = olven.sessao_atual()
  WITH CASCADED CHECK OPTION;

-- IN-list scratch table: values under a numeric key; each session sees only its own rows.
CREATE TABLE IF NOT EXISTS olven.clausula_in_dados (
  sessao    text NOT NULL DEFAULT olven.sessao_atual(),
  chave     numeric NOT NULL,
  numero    numeric,
  data      timestamp(0),
  caracter  varchar(4000)
);
CREATE INDEX IF NOT EXISTS clausula_in_dados_sessao_idx ON olven.clausula_in_dados (sessao, chave);
CREATE OR REPLACE VIEW olven.clausula_in WITH (security_barrier) AS
  SELECT chave, numero, data, caracter FROM olven.clausula_in_dados
   WHERE sessao = olven.sessao_atual()
  WITH CASCADED CHECK OPTION;

-- Companies (legal entities) of the group.
CREATE TABLE IF NOT EXISTS olven_fis.empresa (
  codigo_empresa  numeric(4) PRIMARY KEY,
  razao_social    varchar(100) NOT NULL,
  nome_fantasia   varchar(60),
  cnpj            varchar(18),
  uf              varchar(2),
  sif             varchar(10),
  cidade          varchar(60),
  logotipo        bytea
);

-- Companies each database user may work with.
CREATE TABLE IF NOT EXISTS olven.empresa_usuario (
  usuario         varchar(30) NOT NULL,
  codigo_empresa  numeric(4)  NOT NULL REFERENCES olven_fis.empresa,
  PRIMARY KEY (usuario, codigo_empresa)
);
-- The companies the session user may work with.
CREATE OR REPLACE VIEW olven.empresas_permitidas AS
  SELECT e.codigo_empresa FROM olven.empresa_usuario e WHERE e.usuario = session_user;

-- What each database user may not do on the module's screens (no row: everything allowed).
CREATE TABLE IF NOT EXISTS olven.permissao_usuario (
  usuario    varchar(30) PRIMARY KEY,
  no_insert  numeric(1),
  no_update  numeric(1),
  no_delete  numeric(1)
);

-- Export layouts of sales documents.
CREATE TABLE IF NOT EXISTS olven_ven.layout_exp (
  id_layout_exp  numeric PRIMARY KEY,
  descricao      varchar(60),
  ativo          numeric(1) NOT NULL DEFAULT 1
);

-- External APIs of the integration service.
CREATE TABLE IF NOT EXISTS olven_mat.integracao_api (
  id_integracao_api  numeric PRIMARY KEY,
  nome               varchar(100) NOT NULL,
  url                varchar(500),
  usuario            varchar(100),
  senha              varchar(200)
);

-- Resources of an integration API.
CREATE TABLE IF NOT EXISTS olven_mat.integracao_recurso (
  id_integracao_recurso  numeric PRIMARY KEY,
  id_integracao_api      numeric NOT NULL REFERENCES olven_mat.integracao_api,
  nome_recurso           varchar(100) NOT NULL,
  stored_procedure       varchar(500),
  frequencia             numeric,
  id_job                 numeric,
  ponteiro_integracao    numeric,
  ultima_mensagem        varchar(4000),
  resolve_automatico     numeric(1)
);
CREATE INDEX IF NOT EXISTS integracao_recurso_api_idx ON olven_mat.integracao_recurso (id_integracao_api);

-- Accounting inconsistencies recorded by a failed online posting; each session sees and clears
-- only its own.
CREATE TABLE IF NOT EXISTS olven_fis.inconsistencia_contabilizacao_dados (
  id_inconsistencia  bigserial PRIMARY KEY,
  sessao             text NOT NULL DEFAULT olven.sessao_atual(),
  codigo_empresa     numeric(4),
  data               timestamp(0),
  chave              varchar(100),
  especie            varchar(30),
  documento          varchar(60),
  descricao_erro     varchar(4000)
);
CREATE INDEX IF NOT EXISTS inconsistencia_contabilizacao_sessao_idx
  ON olven_fis.inconsistencia_contabilizacao_dados (sessao);
CREATE OR REPLACE VIEW olven_fis.inconsistencia_contabilizacao WITH (security_barrier) AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM olven_fis.inconsistencia_contabilizacao_dados
   WHERE sessao = olven.sessao_atual()
  WITH CASCADED CHECK OPTION;

-- Pending postings that failed in the online accounting; grava_inconsistencia turns them into
-- inconsistency rows. Each session sees and clears only its own. (Older installations kept them
-- in a plain table of the view's name: it becomes the table behind the view.)
DO $$
BEGIN
  IF EXISTS (SELECT 1 FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
              WHERE n.nspname = 'olven_fis' AND c.relname = 'contabilizacao_pendente' AND c.relkind = 'r') THEN
    ALTER TABLE olven_fis.contabilizacao_pendente RENAME TO contabilizacao_pendente_dados;
  END IF;
END $$;
CREATE TABLE IF NOT EXISTS olven_fis.contabilizacao_pendente_dados (
  id_contabilizacao_pendente  bigserial PRIMARY KEY,
  sessao          text NOT NULL DEFAULT olven.sessao_atual(),
  codigo_empresa  numeric(4),
  data            timestamp(0) NOT NULL DEFAULT localtimestamp(0),
  chave           varchar(100),
  especie         varchar(30),
  documento       varchar(60),
  descricao_erro  varchar(4000)
);
CREATE INDEX IF NOT EXISTS contabilizacao_pendente_sessao_idx
  ON olven_fis.contabilizacao_pendente_dados (sessao);
CREATE OR REPLACE VIEW olven_fis.contabilizacao_pendente WITH (security_barrier) AS
  SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
    FROM olven_fis.contabilizacao_pendente_dados
   WHERE sessao = olven.sessao_atual()
  WITH CASCADED CHECK OPTION;

-- Materials: integration log of the webhooks.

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

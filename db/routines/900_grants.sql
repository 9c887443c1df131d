-- What application users (granted olven_user) may do. Runs last, after every object exists, and
-- on every install or upgrade it first takes back all the role held on tables and sequences:
-- what is not granted below is not held, whatever an earlier version granted.
--
-- Users read the tables (but neither the integration password nor other sessions' rows), take
-- key numbers from the sequences and run the routines. They write only what the module writes:
-- the orders and what hangs from them, their session's own lists, audit lines and the
-- integration log. Tables that grant rights or configure the system (users' permissions, lines,
-- companies and who may use them, release and end permissions, configuration, company
-- parameters, integration APIs and resources, error texts, the schema version) are read-only.
DO $$
DECLARE
  s text;
BEGIN
  FOREACH s IN ARRAY ARRAY['olven','olven_pcp','olven_ven','olven_mat','olven_pec','olven_fis','olven_nfe',
                           'olven_ger','olven_rh','olven_cst','olven_fin','pkg_olven','pkg_erro',
                           'pkg_inconsistencia_contabil'] ||
                     ARRAY(SELECT nspname::text FROM pg_namespace WHERE nspname LIKE 'pkg\_%'
                           AND nspname NOT IN ('pkg_olven','pkg_erro','pkg_inconsistencia_contabil'))
  LOOP
    EXECUTE format('GRANT USAGE ON SCHEMA %I TO olven_user', s);
    EXECUTE format('REVOKE ALL ON ALL TABLES IN SCHEMA %I FROM olven_user', s);
    EXECUTE format('REVOKE ALL ON ALL SEQUENCES IN SCHEMA %I FROM olven_user', s);
    EXECUTE format('GRANT SELECT ON ALL TABLES IN SCHEMA %I TO olven_user', s);
    EXECUTE format('GRANT USAGE, SELECT ON ALL SEQUENCES IN SCHEMA %I TO olven_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO olven_user', s);
  END LOOP;
END $$;

-- Session-private lists: users reach only the views, which keep each session to its own rows.
REVOKE ALL ON olven.olven_session_dados, olven.clausula_in_dados, olven_fis.inconsistencia_contabilizacao_dados,
  olven_fis.contabilizacao_pendente_dados, olven_pcp.temp_item_consumo_sem_estoque_dados FROM olven_user;
GRANT SELECT, INSERT, UPDATE, DELETE ON olven.olven_session, olven.clausula_in, olven_fis.inconsistencia_contabilizacao,
  olven_fis.contabilizacao_pendente, olven_pcp.temp_item_consumo_sem_estoque TO olven_user;

-- Production orders and what the screens keep under them.
GRANT INSERT, UPDATE, DELETE ON olven_pcp.tabela_pcp, olven_pcp.tabela_pcp_mae, olven_pcp.item_tabela_pcp,
  olven_pcp.ordem_producao, olven_pcp.ordem_producao_lote, olven_pcp.ordem_producao_terminal,
  olven_pcp.ordem_producao_procedencia, olven_pcp.tabela_pcp_encerramento, olven_pcp.item_tabela_pcp_insumo,
  olven_pcp.item_tabela_pcp_mix, olven_pcp.tabela_pcp_rem_beneficiamento, olven_pcp.tabela_pcp_ret_beneficiamento,
  olven_pcp.tabela_pcp_rendimento, olven_pec.pesagem_desossa TO olven_user;
-- Histories: releases are only added; production periods are added and closed.
GRANT INSERT ON olven_pcp.tabela_pcp_liberacao TO olven_user;
GRANT INSERT, UPDATE ON olven_pcp.historico_horas_tabela_pcp TO olven_user;
-- The end of production marks the samples of the order's pre-labels.
GRANT UPDATE (amostra, amostra_automatica, data_separacao_amostra, user_separacao_amostra, ultima_etiqueta_lote,
  amostra_setada_enc_op) ON olven_pcp.pre_etiqueta TO olven_user;
-- It also tells the separation lots whether their samples were collected.
GRANT UPDATE (situacao) ON olven_pcp.lote_separacao TO olven_user;
-- External processing: returned items are classified by their cost type.
GRANT UPDATE (tipo_retorno_producao_externa) ON olven_nfe.item_nota TO olven_user;

-- Audit lines are added, never read back, changed or removed.
REVOKE SELECT ON olven.log_olven FROM olven_user;
GRANT INSERT ON olven.log_olven TO olven_user;

-- Integration: the connection records its exchanges and the resource's last exchange. The
-- password of an API is not readable: olven_mat.senha_integracao hands it to the connection.
GRANT INSERT, UPDATE ON olven_mat.integracao_log TO olven_user;
GRANT UPDATE (ponteiro_integracao, ultima_mensagem) ON olven_mat.integracao_recurso TO olven_user;
REVOKE SELECT ON olven_mat.integracao_api FROM olven_user;
GRANT SELECT (id_integracao_api, nome, url, usuario) ON olven_mat.integracao_api TO olven_user;

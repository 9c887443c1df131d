-- What application users (granted olven_user) may use. Runs last, after every object exists.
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
    EXECUTE format('GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %I TO olven_user', s);
    EXECUTE format('GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %I TO olven_user', s);
    EXECUTE format('GRANT EXECUTE ON ALL FUNCTIONS IN SCHEMA %I TO olven_user', s);
  END LOOP;
END $$;

-- Rows of other sessions stay private: only the filtering views are open to users.
REVOKE ALL ON olven.olven_session_dados, olven.clausula_in_dados, olven_fis.inconsistencia_contabilizacao_dados,
  olven_fis.contabilizacao_pendente_dados, olven_pcp.temp_item_consumo_sem_estoque_dados FROM olven_user;

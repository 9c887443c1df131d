-- Package PKG_OLVEN: the session's current company and the user's screen permissions.

CREATE OR REPLACE FUNCTION pkg_olven.set_empresa(empresa numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
  IF empresa IS NULL THEN
    PERFORM pkg_erro.raise_error('PKG_OLVEN_EMPRESA_NULA', 'Empresa não informada.');
  END IF;
  PERFORM set_config('pkg_olven.empresa', empresa::text, false);
END $$;

-- The current company; null until set_empresa ran in this session.
CREATE OR REPLACE FUNCTION pkg_olven.get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
  SELECT nullif(current_setting('pkg_olven.empresa', true), '')::numeric
$$;

CREATE OR REPLACE FUNCTION pkg_olven.get_no_insert() RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT no_insert FROM olven.permissao_usuario WHERE usuario = session_user
$$;

CREATE OR REPLACE FUNCTION pkg_olven.get_no_update() RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT no_update FROM olven.permissao_usuario WHERE usuario = session_user
$$;

CREATE OR REPLACE FUNCTION pkg_olven.get_no_delete() RETURNS numeric
LANGUAGE sql STABLE SECURITY DEFINER SET search_path = pg_catalog AS $$
  SELECT no_delete FROM olven.permissao_usuario WHERE usuario = session_user
$$;

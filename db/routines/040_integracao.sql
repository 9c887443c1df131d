-- Routines of the integration configuration (OLVEN_MAT.INTEGRACAO_API and its resources).

-- The password of an integration API's account, without surrounding blanks; null when the API
-- does not exist. Users may not read OLVEN_MAT.INTEGRACAO_API.SENHA themselves: the integration
-- session reads the password of the one API it sends to through this function, which runs with
-- its owner's rights and a fixed search path.
CREATE OR REPLACE FUNCTION olven_mat.senha_integracao(p_id_integracao_api numeric) RETURNS varchar
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = pg_catalog
AS $$
  SELECT CAST(trim(a.senha) AS varchar)
    FROM olven_mat.integracao_api a
   WHERE a.id_integracao_api = p_id_integracao_api
$$;
REVOKE ALL ON FUNCTION olven_mat.senha_integracao(numeric) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION olven_mat.senha_integracao(numeric) TO olven_user;

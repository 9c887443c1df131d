-- Schemas of the host database, the role that application users are granted, and the record
-- of the installed schema version.

CREATE SCHEMA IF NOT EXISTS olven;
CREATE SCHEMA IF NOT EXISTS olven_pcp;
CREATE SCHEMA IF NOT EXISTS olven_ven;
CREATE SCHEMA IF NOT EXISTS olven_mat;
CREATE SCHEMA IF NOT EXISTS olven_pec;
CREATE SCHEMA IF NOT EXISTS olven_fis;
CREATE SCHEMA IF NOT EXISTS olven_nfe;
CREATE SCHEMA IF NOT EXISTS olven_ger;
CREATE SCHEMA IF NOT EXISTS olven_rh;
CREATE SCHEMA IF NOT EXISTS olven_cst;
CREATE SCHEMA IF NOT EXISTS olven_fin;

-- Server packages: one schema per package, named after it.
CREATE SCHEMA IF NOT EXISTS pkg_olven;
CREATE SCHEMA IF NOT EXISTS pkg_erro;
CREATE SCHEMA IF NOT EXISTS pkg_inconsistencia_contabil;

-- Roles are shared by every database of a cluster: create them only once.
DO $$
BEGIN
  IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = 'olven_user') THEN
    CREATE ROLE olven_user NOLOGIN;
  END IF;
END $$;

-- Installed version of this schema (one row), written by pcp-db init.
CREATE TABLE IF NOT EXISTS olven.schema_version (
  version     integer      NOT NULL,
  hash        varchar(64)  NOT NULL,
  applied_at  timestamp(0) NOT NULL DEFAULT localtimestamp(0)
);

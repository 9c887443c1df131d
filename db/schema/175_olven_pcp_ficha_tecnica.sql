-- What the technical-sheet routines (pkg_tabela_pcp) keep of their own: the ledger account of
-- the inputs an order consumes, and the mark of the raw-material rows they generated.

-- Ledger account an input's consumption is posted to, per company, and within it per material
-- and cost object; either may be left empty to cover every material or every cost object. The
-- most specific row wins: material and cost object, then material, then cost object, then the
-- company's own row (pkg_tabela_pcp.conta_contabil_insumo). Read-only for application users.
CREATE TABLE IF NOT EXISTS olven_pcp.conta_contabil_insumo (
  id_conta_contabil_insumo  numeric PRIMARY KEY,
  codigo_empresa            numeric(4) NOT NULL REFERENCES olven_fis.empresa,
  codigo_material           numeric REFERENCES olven_mat.material,
  codigo_objeto_custo       numeric REFERENCES olven_ger.objeto_custo,
  codigo_conta_contabil     numeric NOT NULL REFERENCES olven_fis.conta_contabil,
  UNIQUE NULLS NOT DISTINCT (codigo_empresa, codigo_material, codigo_objeto_custo)
);

-- Raw-material rows that pkg_tabela_pcp.calc_ficha_tecnica_mat_prima generated from the items'
-- technical sheets (1); rows users enter keep 0 and are never changed by it.
ALTER TABLE olven_pcp.ordem_producao
  ADD COLUMN IF NOT EXISTS gerada_ficha_tecnica numeric(1) NOT NULL DEFAULT 0 CHECK (gerada_ficha_tecnica IN (0, 1));

-- What the mix-of-cuts regeneration (pkg_tabela_pcp.atualizar_produtos_mix) keeps of its own: the
-- mark of the items and raw-material rows it generated from an order's mix rows (1); rows users
-- enter keep 0 and are never changed by it. An order names each mix once, so a mix row is found
-- by the order and the mix.
ALTER TABLE olven_pcp.item_tabela_pcp
  ADD COLUMN IF NOT EXISTS gerado_mix_corte numeric(1) NOT NULL DEFAULT 0 CHECK (gerado_mix_corte IN (0, 1));
ALTER TABLE olven_pcp.ordem_producao
  ADD COLUMN IF NOT EXISTS gerada_mix_corte numeric(1) NOT NULL DEFAULT 0 CHECK (gerada_mix_corte IN (0, 1));
CREATE UNIQUE INDEX IF NOT EXISTS item_tabela_pcp_mix_ordem_mix_uk
  ON olven_pcp.item_tabela_pcp_mix (id_tabela_pcp, id_mix_corte);

-- Columns read by the integration documents that the tables above do not define.

-- The warehouse a material is kept in: the order document reports the raw material shipped to an
-- outside processor in it.
ALTER TABLE olven_mat.material ADD COLUMN IF NOT EXISTS codigo_almoxarifado numeric REFERENCES olven_mat.almoxarifado;

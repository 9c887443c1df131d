-- The farm the animals of a product reception came from (the rancher is the reception's
-- ID_PECUARISTA). Slaughter lots and cattle purchases name their farm themselves.
ALTER TABLE olven_ven.recepcao_produto
  ADD COLUMN IF NOT EXISTS id_propriedade_rural numeric REFERENCES olven_pec.propriedade_rural;

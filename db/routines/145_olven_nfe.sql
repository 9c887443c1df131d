-- Electronic invoice helpers the module reads through its queries.

-- The name of an electronic invoice's emission form (its standard code), at most 100
-- characters; null for no code and for a code outside the standard list.
CREATE OR REPLACE FUNCTION olven_nfe.descricao_forma_emissao(codigo numeric) RETURNS varchar
LANGUAGE plpgsql IMMUTABLE AS $$
BEGIN
  RETURN CAST(CASE codigo
    WHEN 1 THEN 'Normal'
    WHEN 2 THEN 'Contingência FS-IA'
    WHEN 3 THEN 'Contingência SCAN'
    WHEN 4 THEN 'Contingência EPEC'
    WHEN 5 THEN 'Contingência FS-DA'
    WHEN 6 THEN 'Contingência SVC-AN'
    WHEN 7 THEN 'Contingência SVC-RS'
    WHEN 9 THEN 'Contingência off-line da NFC-e'
  END AS varchar(100));
END $$;

-- The company's GPS folders reordered in one call: position i of p_folder_ids gets sort order i,
-- every folder in the one statement of the call's transaction, so a refusal leaves every folder
-- where it was (no mixed order). The ids are at most 1,000 and each given once (else 22023); an
-- id that is not a folder of the caller's company is refused with 42501 and nothing changes. It
-- runs as the caller: the folders' policies of 1050 decide what is written.

CREATE OR REPLACE FUNCTION public.reorder_gps_folders(p_folder_ids uuid[]) RETURNS void
LANGUAGE plpgsql SECURITY INVOKER
SET search_path = ''
AS $$
DECLARE
  v_changed integer;
BEGIN
  IF p_folder_ids IS NULL OR cardinality(p_folder_ids) > 1000 OR array_position(p_folder_ids, NULL) IS NOT NULL
     OR (SELECT count(DISTINCT id) FROM unnest(p_folder_ids) AS u(id)) <> cardinality(p_folder_ids) THEN
    RAISE EXCEPTION 'p_folder_ids must name each folder once, at most 1000' USING ERRCODE = '22023';
  END IF;
  IF EXISTS (SELECT 1 FROM unnest(p_folder_ids) AS u(id) WHERE NOT app.is_company_gps_folder(u.id)) THEN
    RAISE EXCEPTION 'GPS folder not found' USING ERRCODE = '42501';
  END IF;
  UPDATE public.gps_folders f SET sort_order = (o.position - 1)::integer, updated_at = now()
  FROM unnest(p_folder_ids) WITH ORDINALITY AS o(id, position)
  WHERE f.id = o.id;
  GET DIAGNOSTICS v_changed = ROW_COUNT;
  IF v_changed <> cardinality(p_folder_ids) THEN
    RAISE EXCEPTION 'GPS folder not found' USING ERRCODE = '42501';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION public.reorder_gps_folders(uuid[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.reorder_gps_folders(uuid[]) TO authenticated, service_role;

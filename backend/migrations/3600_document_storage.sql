-- Document storage as the application sees it: who the caller is for storage and in which
-- company folder they work, the files attached to a work order registered as one batch (all rows
-- or none) and undone as one, and the labels used for attachments before.

-- The caller's storage context. Uploads answer with storage references ("private"); the company
-- comes from the caller's membership, never from the client.
CREATE OR REPLACE FUNCTION public.get_document_storage_context()
RETURNS jsonb
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
BEGIN
  IF auth.uid() IS NULL OR company IS NULL THEN
    RAISE EXCEPTION 'No company for document storage' USING ERRCODE = '42501';
  END IF;
  RETURN jsonb_build_object('user_id', auth.uid()::text, 'company_id', company::text, 'mode', 'private');
END
$$;
REVOKE ALL ON FUNCTION public.get_document_storage_context() FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_document_storage_context() TO authenticated, service_role;

-- Registers the files of one upload batch on a work order of the caller's company. Every file
-- must lie in the batch's own folder "<company>/<trip>/<batch>/<name>" of work_order_documents,
-- its reference must name exactly that object, and the object must have been stored. One bad
-- entry refuses the whole batch: the function is one statement, so no row of it stays.
CREATE OR REPLACE FUNCTION public.register_work_order_document_batch(p_trip_id uuid, p_upload_batch_id uuid,
    p_source text, p_attachments jsonb, p_is_shared_externally boolean)
RETURNS SETOF public.trip_custom_attachments
LANGUAGE plpgsql
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
  folder text;
  entry jsonb;
  path text;
BEGIN
  IF company IS NULL THEN
    RAISE EXCEPTION 'No company for document storage' USING ERRCODE = '42501';
  END IF;
  IF p_trip_id IS NULL OR p_upload_batch_id IS NULL
     OR NOT EXISTS (SELECT 1 FROM public.trips t WHERE t.id = p_trip_id AND t.company_id = company) THEN
    RAISE EXCEPTION 'Work order not found' USING ERRCODE = '42501';
  END IF;
  IF p_attachments IS NULL OR jsonb_typeof(p_attachments) <> 'array' OR jsonb_array_length(p_attachments) = 0 THEN
    RAISE EXCEPTION 'No attachments to register' USING ERRCODE = '22023';
  END IF;
  folder := company::text || '/' || p_trip_id::text || '/' || p_upload_batch_id::text || '/';
  FOR entry IN SELECT value FROM jsonb_array_elements(p_attachments) LOOP
    path := entry ->> 'storage_path';
    IF jsonb_typeof(entry) <> 'object'
       OR coalesce(entry ->> 'storage_bucket', '') <> 'work_order_documents'
       OR path IS NULL OR left(path, length(folder)) <> folder
       OR substr(path, length(folder) + 1) !~ '^[A-Za-z0-9_-]+(\.[a-z0-9]+)?$'
       OR coalesce(entry ->> 'file_url', '') <> 'storage://work_order_documents/' || path
       OR coalesce(btrim(entry ->> 'file_name'), '') = ''
       OR NOT EXISTS (SELECT 1 FROM storage.objects o WHERE o.bucket_id = 'work_order_documents' AND o.name = path) THEN
      RAISE EXCEPTION 'Attachment outside its upload batch' USING ERRCODE = '42501';
    END IF;
  END LOOP;
  RETURN QUERY
    INSERT INTO public.trip_custom_attachments (trip_id, file_url, file_name, file_type, file_size, label, label_key,
                                                is_shared_externally, source, upload_batch_id, storage_bucket,
                                                storage_path)
    SELECT p_trip_id, e ->> 'file_url', e ->> 'file_name', coalesce(e ->> 'file_type', ''),
           coalesce((e ->> 'file_size')::bigint, 0), nullif(btrim(e ->> 'label'), ''), nullif(e ->> 'label_key', ''),
           coalesce(p_is_shared_externally, false), coalesce(nullif(p_source, ''), 'erp'), p_upload_batch_id,
           e ->> 'storage_bucket', e ->> 'storage_path'
    FROM jsonb_array_elements(p_attachments) WITH ORDINALITY AS a(e, n)
    ORDER BY n
    RETURNING *;
END
$$;
REVOKE ALL ON FUNCTION public.register_work_order_document_batch(uuid, uuid, text, jsonb, boolean) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.register_work_order_document_batch(uuid, uuid, text, jsonb, boolean)
    TO authenticated, service_role;

-- Removes the rows of one upload batch (the caller's company only, through the table's policy).
-- The objects are the client's to remove: it knows which ones it stored.
CREATE OR REPLACE FUNCTION public.rollback_work_order_document_batch(p_trip_id uuid, p_upload_batch_id uuid)
RETURNS void
LANGUAGE sql
SET search_path = ''
AS $$
  DELETE FROM public.trip_custom_attachments
   WHERE trip_id = p_trip_id AND upload_batch_id = p_upload_batch_id
$$;
REVOKE ALL ON FUNCTION public.rollback_work_order_document_batch(uuid, uuid) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.rollback_work_order_document_batch(uuid, uuid) TO authenticated, service_role;

-- The labels the company gave its attachments, each once (compared trimmed and case-folded).
-- An invoker view: the attachments' policy limits it to the caller's company.
CREATE OR REPLACE VIEW public.work_order_attachment_names WITH (security_invoker = true) AS
  SELECT min(btrim(a.label)) AS name, lower(btrim(a.label)) AS normalized_name
  FROM public.trip_custom_attachments a
  WHERE coalesce(btrim(a.label), '') <> ''
  GROUP BY lower(btrim(a.label));
GRANT SELECT ON public.work_order_attachment_names TO authenticated;

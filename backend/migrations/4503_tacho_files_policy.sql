-- Tachograph downloads are stored and removed by the company's owners and admins only (they alone
-- import and delete them); office members keep reading them, drivers get nothing.

CREATE OR REPLACE FUNCTION storage.member_may_write(bucket text, role text) RETURNS boolean
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT storage.member_may_use(bucket, role) AND (bucket <> 'tacho-files' OR role IN ('owner', 'admin')) $$;
GRANT EXECUTE ON FUNCTION storage.member_may_write(text, text) TO authenticated, service_role;

DROP POLICY IF EXISTS company_documents_insert ON storage.objects;
CREATE POLICY company_documents_insert ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (bucket_id NOT IN ('avatars', 'company-logos', 'driver_recovery_documents')
                AND storage.in_caller_company(name)
                AND storage.member_may_write(bucket_id, (SELECT app.current_member_role())));
DROP POLICY IF EXISTS company_documents_update ON storage.objects;
CREATE POLICY company_documents_update ON storage.objects FOR UPDATE TO authenticated
    USING (bucket_id NOT IN ('avatars', 'company-logos', 'driver_recovery_documents')
           AND storage.in_caller_company(name)
           AND storage.member_may_write(bucket_id, (SELECT app.current_member_role())))
    WITH CHECK (bucket_id NOT IN ('avatars', 'company-logos', 'driver_recovery_documents')
                AND storage.in_caller_company(name)
                AND storage.member_may_write(bucket_id, (SELECT app.current_member_role())));
DROP POLICY IF EXISTS company_documents_delete ON storage.objects;
CREATE POLICY company_documents_delete ON storage.objects FOR DELETE TO authenticated
    USING (bucket_id NOT IN ('avatars', 'company-logos', 'driver_recovery_documents')
           AND storage.in_caller_company(name)
           AND storage.member_may_write(bucket_id, (SELECT app.current_member_role())));

-- The application's own question before a storage operation gives the same answer.
CREATE OR REPLACE FUNCTION public.authorize_company_document(p_bucket text, p_path text, p_operation text,
                                                             p_company_id uuid)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT coalesce(p_operation IN ('read', 'insert', 'delete')
                  AND app.company_document_path_allowed(p_bucket, p_path, p_company_id)
                  AND (p_operation = 'read' OR storage.member_may_write(p_bucket, app.current_member_role())),
                  false)
$$;

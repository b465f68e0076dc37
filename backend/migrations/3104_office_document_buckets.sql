-- Company document buckets whose files only the office works with are closed to drivers: a
-- driver's membership opens the company folder of the buckets that drivers have a use for, and of
-- no other. Which bucket is which (by the screens and services that use it):
--
--   office only (drivers get no object: no read, list, sign, upload, overwrite or removal)
--     payroll_files                payslips of every worker (payroll)
--     worker-documents             workers' licences, identity papers and medical certificates
--     tacho-files                  tachograph downloads of every driver and vehicle
--     invoices                     issued invoices
--     invoice_files                invoice originals, transport-order PDFs and driver instructions
--     invoice_custom_attachments   files attached to invoices
--     recurring_invoice_templates  templates of recurring invoices
--     driver_documents             scans of the driver app, reviewed by dispatchers only
--     driver_recovery_documents    recovery scans, likewise (uploads come from the server only)
--
--   every member, drivers too
--     truck_documents              the vehicle's papers a driver carries
--     work_order_documents         files attached to a work order
--     trip_custom_attachments      files attached to a work order (also by the driver app)
--     cmr_photos                   photographed consignment notes
--
-- The driver-app tables are read by dispatchers only for the same reason (see the driver-app
-- migrations); the data tables themselves are not changed here.

CREATE OR REPLACE FUNCTION storage.is_office_bucket(bucket text) RETURNS boolean
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT bucket IN ('payroll_files', 'worker-documents', 'tacho-files', 'invoices', 'invoice_files',
                        'invoice_custom_attachments', 'recurring_invoice_templates', 'driver_documents',
                        'driver_recovery_documents') $$;

-- True when the caller may use the company folder of this bucket: any member for the buckets of
-- every member, a member who is not a driver for the office's.
CREATE OR REPLACE FUNCTION storage.member_may_use(bucket text, role text) RETURNS boolean
    LANGUAGE sql IMMUTABLE PARALLEL SAFE
AS $$ SELECT role IS NOT NULL AND (role <> 'driver' OR NOT storage.is_office_bucket(bucket)) $$;

GRANT EXECUTE ON FUNCTION storage.is_office_bucket(text), storage.member_may_use(text, text)
    TO authenticated, service_role;

DROP POLICY IF EXISTS company_documents_select ON storage.objects;
CREATE POLICY company_documents_select ON storage.objects FOR SELECT TO authenticated
    USING (bucket_id NOT IN ('avatars', 'company-logos') AND storage.in_caller_company(name)
           AND storage.member_may_use(bucket_id, (SELECT app.current_member_role())));
DROP POLICY IF EXISTS company_documents_insert ON storage.objects;
CREATE POLICY company_documents_insert ON storage.objects FOR INSERT TO authenticated
    WITH CHECK (bucket_id NOT IN ('avatars', 'company-logos', 'driver_recovery_documents')
                AND storage.in_caller_company(name)
                AND storage.member_may_use(bucket_id, (SELECT app.current_member_role())));
DROP POLICY IF EXISTS company_documents_update ON storage.objects;
CREATE POLICY company_documents_update ON storage.objects FOR UPDATE TO authenticated
    USING (bucket_id NOT IN ('avatars', 'company-logos', 'driver_recovery_documents')
           AND storage.in_caller_company(name)
           AND storage.member_may_use(bucket_id, (SELECT app.current_member_role())))
    WITH CHECK (bucket_id NOT IN ('avatars', 'company-logos', 'driver_recovery_documents')
                AND storage.in_caller_company(name)
                AND storage.member_may_use(bucket_id, (SELECT app.current_member_role())));
DROP POLICY IF EXISTS company_documents_delete ON storage.objects;
CREATE POLICY company_documents_delete ON storage.objects FOR DELETE TO authenticated
    USING (bucket_id NOT IN ('avatars', 'company-logos', 'driver_recovery_documents')
           AND storage.in_caller_company(name)
           AND storage.member_may_use(bucket_id, (SELECT app.current_member_role())));

-- The application asks before every document operation; its answer follows the same rule.
CREATE OR REPLACE FUNCTION app.company_document_path_allowed(p_bucket text, p_path text, p_company_id uuid)
RETURNS boolean
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT p_bucket IS NOT NULL AND p_path IS NOT NULL AND p_company_id IS NOT NULL
     AND p_company_id = app.current_company_id()
     AND p_bucket IN ('invoice_files', 'invoices', 'truck_documents', 'worker-documents', 'work_order_documents',
                      'cmr_photos', 'driver_documents', 'payroll_files', 'recurring_invoice_templates',
                      'tacho-files', 'invoice_custom_attachments', 'trip_custom_attachments')
     AND storage.member_may_use(p_bucket, app.current_member_role())
     AND p_path !~ '[\\[:cntrl:]]'
     AND split_part(p_path, '/', 1) = p_company_id::text
     AND NOT EXISTS (SELECT 1 FROM unnest(string_to_array(p_path, '/')) AS segment
                     WHERE segment IN ('', '.', '..'))
$$;

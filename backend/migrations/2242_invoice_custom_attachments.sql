-- Further files of an invoice (contracts, receipts, the supplier's paper invoice). The company is
-- the invoice's, whatever the client sent, and the file must lie in that company's folder of the
-- invoice bucket.

CREATE TABLE IF NOT EXISTS public.invoice_custom_attachments (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    invoice_id uuid NOT NULL REFERENCES public.invoices (id) ON DELETE CASCADE,
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    file_url text NOT NULL,
    file_name text NOT NULL,
    file_type text NOT NULL,
    file_size bigint NOT NULL CHECK (file_size >= 0),
    label text,
    uploaded_at timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CHECK (file_url LIKE 'storage://invoice_files/' || company_id::text || '/%'
           AND file_url !~ '(^|/)\.\.?(/|$)' AND file_url !~ '[\\[:cntrl:]]')
);
CREATE INDEX IF NOT EXISTS invoice_custom_attachments_invoice_idx
    ON public.invoice_custom_attachments (invoice_id, uploaded_at DESC);

CREATE OR REPLACE FUNCTION app.stamp_invoice_custom_attachment() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.company_id := (SELECT i.company_id FROM public.invoices i WHERE i.id = NEW.invoice_id);
    NEW.created_at := now();
    NEW.updated_at := now();
    IF NEW.uploaded_at IS NULL THEN
      NEW.uploaded_at := now();
    END IF;
    RETURN NEW;
  END IF;
  NEW.id := OLD.id;
  NEW.invoice_id := OLD.invoice_id;
  NEW.company_id := OLD.company_id;
  NEW.created_at := OLD.created_at;
  NEW.updated_at := now();
  RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS invoice_custom_attachments_stamp ON public.invoice_custom_attachments;
CREATE TRIGGER invoice_custom_attachments_stamp BEFORE INSERT OR UPDATE ON public.invoice_custom_attachments
    FOR EACH ROW EXECUTE FUNCTION app.stamp_invoice_custom_attachment();

-- The caller's company, and an invoice the caller can see in it.
ALTER TABLE public.invoice_custom_attachments ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS invoice_custom_attachments_company ON public.invoice_custom_attachments;
CREATE POLICY invoice_custom_attachments_company ON public.invoice_custom_attachments FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id())
           AND EXISTS (SELECT 1 FROM public.invoices i WHERE i.id = invoice_custom_attachments.invoice_id
                              AND i.company_id = invoice_custom_attachments.company_id))
    WITH CHECK (company_id = (SELECT app.current_company_id())
                AND EXISTS (SELECT 1 FROM public.invoices i WHERE i.id = invoice_custom_attachments.invoice_id
                              AND i.company_id = invoice_custom_attachments.company_id));
REVOKE ALL ON public.invoice_custom_attachments FROM anon;
GRANT SELECT, INSERT, UPDATE, DELETE ON public.invoice_custom_attachments TO authenticated;
GRANT ALL ON public.invoice_custom_attachments TO service_role;

SELECT realtime.publish('public.invoice_custom_attachments');
SELECT app.enable_audit_trail('public.invoice_custom_attachments', entity_type => 'invoice_attachment',
                              feature => 'finance', label_column => 'file_name',
                              parent_entity_type => 'invoice', parent_column => 'invoice_id');

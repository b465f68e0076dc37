-- Files attached to a work order, by the office or by the driver app. A row belongs to the company
-- of its work order: the company is taken from the trip, never from the client, and the policy
-- admits only rows of a trip the caller's company owns. The driver-app columns carry no foreign
-- keys because the driver tables are created later in order.

CREATE TABLE IF NOT EXISTS public.trip_custom_attachments (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    trip_id uuid NOT NULL REFERENCES public.trips (id) ON DELETE CASCADE,
    file_url text NOT NULL,
    file_name text NOT NULL,
    file_type text NOT NULL,
    file_size bigint NOT NULL DEFAULT 0 CHECK (file_size >= 0),
    label text,
    label_key text,
    is_shared_externally boolean NOT NULL DEFAULT false,
    source text NOT NULL DEFAULT 'erp' CHECK (source IN ('erp', 'driver_app', 'legacy')),
    upload_batch_id uuid,
    storage_bucket text,
    storage_path text,
    activity_index integer,
    uploaded_at timestamptz NOT NULL DEFAULT now(),
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    driver_assignment_id uuid,
    driver_stop_id uuid,
    driver_document_kind text,
    uploaded_worker_id uuid,
    upload_source text
);
CREATE INDEX IF NOT EXISTS trip_custom_attachments_trip_idx
    ON public.trip_custom_attachments (trip_id, uploaded_at DESC);
CREATE INDEX IF NOT EXISTS trip_custom_attachments_company_idx
    ON public.trip_custom_attachments (company_id);

-- The company is the trip's. Under the caller's rights a trip of another company is invisible, so
-- its company stays unknown and the policy refuses the row.
CREATE OR REPLACE FUNCTION app.fill_trip_attachment_company() RETURNS trigger
LANGUAGE plpgsql
AS $$
BEGIN
  NEW.company_id := (SELECT t.company_id FROM public.trips t WHERE t.id = NEW.trip_id);
  IF TG_OP = 'INSERT' THEN
    NEW.created_at := now();
    NEW.updated_at := now();
  ELSE
    NEW.created_at := OLD.created_at;
  END IF;
  RETURN NEW;
END
$$;
DROP TRIGGER IF EXISTS trip_custom_attachments_company ON public.trip_custom_attachments;
CREATE TRIGGER trip_custom_attachments_company BEFORE INSERT OR UPDATE ON public.trip_custom_attachments
    FOR EACH ROW EXECUTE FUNCTION app.fill_trip_attachment_company();

SELECT app.install_row_triggers('public.trip_custom_attachments', fill_company => false);

ALTER TABLE public.trip_custom_attachments ENABLE ROW LEVEL SECURITY;
DROP POLICY IF EXISTS trip_custom_attachments_company ON public.trip_custom_attachments;
CREATE POLICY trip_custom_attachments_company ON public.trip_custom_attachments FOR ALL TO authenticated
    USING (company_id = (SELECT app.current_company_id()))
    WITH CHECK (company_id IS NOT NULL AND company_id = (SELECT app.current_company_id())
                AND EXISTS (SELECT 1 FROM public.trips t
                            WHERE t.id = trip_id AND t.company_id = (SELECT app.current_company_id())));

SELECT realtime.publish('public.trip_custom_attachments');

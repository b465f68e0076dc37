-- A driver removes only the work-order files that driver uploaded: the office's files, and other
-- drivers', stay. Each attachment row records who added it (the caller, never the client); rows
-- added before that record no one and stay with the office. The objects of the work-order buckets
-- follow the same rule through their owner.
ALTER TABLE public.trip_custom_attachments ADD COLUMN IF NOT EXISTS uploaded_by uuid;

CREATE OR REPLACE FUNCTION app.stamp_trip_attachment_uploader() RETURNS trigger
LANGUAGE plpgsql
SET search_path = ''
AS $$
BEGIN
  IF TG_OP = 'INSERT' THEN
    NEW.uploaded_by := auth.uid();
  ELSE
    NEW.uploaded_by := OLD.uploaded_by;
  END IF;
  RETURN NEW;
END
$$;
REVOKE ALL ON FUNCTION app.stamp_trip_attachment_uploader() FROM PUBLIC;
DROP TRIGGER IF EXISTS trip_custom_attachments_uploader ON public.trip_custom_attachments;
CREATE TRIGGER trip_custom_attachments_uploader BEFORE INSERT OR UPDATE ON public.trip_custom_attachments
    FOR EACH ROW EXECUTE FUNCTION app.stamp_trip_attachment_uploader();

DROP POLICY IF EXISTS trip_custom_attachments_driver_delete ON public.trip_custom_attachments;
CREATE POLICY trip_custom_attachments_driver_delete ON public.trip_custom_attachments AS RESTRICTIVE
    FOR DELETE TO authenticated
    USING ((SELECT app.current_member_role()) IS DISTINCT FROM 'driver'
           OR uploaded_by = (SELECT auth.uid()));

DROP POLICY IF EXISTS work_order_objects_driver_delete ON storage.objects;
CREATE POLICY work_order_objects_driver_delete ON storage.objects AS RESTRICTIVE
    FOR DELETE TO authenticated
    USING (bucket_id NOT IN ('work_order_documents', 'trip_custom_attachments')
           OR (SELECT app.current_member_role()) IS DISTINCT FROM 'driver'
           OR owner = (SELECT auth.uid()));

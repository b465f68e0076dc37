-- The company's active truck documents whose reminder window has begun by p_today (the expiry day
-- no later than p_today plus the document's reminder days, 30 when it has fewer than 1), a page
-- at a time in id order: the first p_limit after p_after_id (from the start when null). The
-- fleet's health lists every one of them and reads none of the other active documents. Run as
-- the caller, so the row policy decides; the active rows' index by company and id serves it.
CREATE OR REPLACE FUNCTION public.truck_documents_in_reminder_window(p_company_id uuid, p_today date, p_after_id uuid,
                                                                    p_limit integer)
RETURNS SETOF public.truck_documents
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT d.*
  FROM public.truck_documents d
  WHERE d.company_id = p_company_id AND d.is_active AND d.expiration_date IS NOT NULL
    AND d.expiration_date <= p_today + CASE WHEN coalesce(d.reminder_days_before, 0) < 1 THEN 30 ELSE d.reminder_days_before END
    AND (p_after_id IS NULL OR d.id > p_after_id)
  ORDER BY d.id
  LIMIT greatest(coalesce(p_limit, 0), 0)
$$;
REVOKE ALL ON FUNCTION public.truck_documents_in_reminder_window(uuid, date, uuid, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.truck_documents_in_reminder_window(uuid, date, uuid, integer) TO authenticated, service_role;

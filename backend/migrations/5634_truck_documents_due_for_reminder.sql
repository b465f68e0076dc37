-- The company's active truck documents whose reminder window has begun (the expiry day no later
-- than p_today plus the document's reminder days, 30 when it has none), the soonest expiry first,
-- ties by id, at most p_limit of them: the transport hub shows the first few and reads no more.
-- Run as the caller, so the row policy decides; the active rows' index by company serves it.
CREATE OR REPLACE FUNCTION public.truck_documents_due_for_reminder(p_company_id uuid, p_today date, p_limit integer)
RETURNS SETOF public.truck_documents
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT d.*
  FROM public.truck_documents d
  WHERE d.company_id = p_company_id AND d.is_active AND d.expiration_date IS NOT NULL
    AND d.expiration_date <= p_today + CASE WHEN coalesce(d.reminder_days_before, 0) < 1 THEN 30 ELSE d.reminder_days_before END
  ORDER BY d.expiration_date, d.id
  LIMIT greatest(coalesce(p_limit, 0), 0)
$$;
REVOKE ALL ON FUNCTION public.truck_documents_due_for_reminder(uuid, date, integer) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.truck_documents_due_for_reminder(uuid, date, integer) TO authenticated, service_role;

-- A template fill that never ended (the server was killed while it ran) leaves its run claimed.
-- Claimed again with the same template, it would hold the job once more; so each claim records
-- the version of the template it fills, and an old claim whose template has not changed since
-- fails its run as "template_invalid" instead of being claimed again. A new upload of the
-- template (a new version) is claimed as usual. A fill the server interrupted on its way out is
-- given back as pending, not failed: the template was not to blame.

ALTER TABLE public.recurring_invoice_runs ADD COLUMN IF NOT EXISTS template_version uuid;

CREATE OR REPLACE FUNCTION app.claim_recurring_fills(p_claim uuid, p_limit integer)
RETURNS TABLE (run_id uuid, company_id uuid, invoice_id uuid, invoice_number text, issue_date date,
               due_date date, template_path text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  candidate record;
BEGIN
  PERFORM app.require_service_role();
  FOR candidate IN
    SELECT r.id, r.invoice_id, r.invoice_revision, i.updated_at AS invoice_updated, r.status,
           r.template_version AS claimed_version,
           (SELECT o.version FROM storage.objects o
             WHERE o.bucket_id = 'recurring_invoice_templates' AND o.name = s.pdf_template_path) AS current_version
      FROM public.recurring_invoice_runs r
      JOIN public.recurring_invoices s ON s.id = r.recurring_invoice_id
      LEFT JOIN public.invoices i ON i.id = r.invoice_id
     WHERE r.pdf_path IS NULL
       AND (r.status = 'pending' OR (r.status = 'processing' AND r.claimed_at < app.now() - interval '10 minutes'))
     ORDER BY r.occurrence_date, r.id
     LIMIT greatest(coalesce(p_limit, 0), 0)
     FOR UPDATE OF r SKIP LOCKED
  LOOP
    IF candidate.invoice_id IS NULL OR candidate.invoice_updated IS NULL THEN
      PERFORM app.fail_recurring_run(candidate.id, 'invoice_missing');
    ELSIF candidate.invoice_updated IS DISTINCT FROM candidate.invoice_revision THEN
      PERFORM app.fail_recurring_run(candidate.id, 'invoice_changed');
    ELSIF candidate.status = 'processing' AND candidate.claimed_version IS NOT NULL
          AND candidate.claimed_version IS NOT DISTINCT FROM candidate.current_version THEN
      PERFORM app.fail_recurring_run(candidate.id, 'template_invalid');
    ELSE
      UPDATE public.recurring_invoice_runs r
         SET status = 'processing', claim_id = p_claim, claimed_at = app.now(), template_version = candidate.current_version
       WHERE r.id = candidate.id;
    END IF;
  END LOOP;
  RETURN QUERY
    SELECT r.id, r.company_id, r.invoice_id, r.invoice_number, i.issue_date, i.due_date, s.pdf_template_path
      FROM public.recurring_invoice_runs r
      JOIN public.invoices i ON i.id = r.invoice_id
      JOIN public.recurring_invoices s ON s.id = r.recurring_invoice_id
     WHERE r.claim_id = p_claim AND r.status = 'processing' AND r.pdf_path IS NULL;
END
$$;
REVOKE ALL ON FUNCTION app.claim_recurring_fills(uuid, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.claim_recurring_fills(uuid, integer) TO service_role;

-- A claimed fill given back unfilled (the server stopped under it): pending again, claimable at once.
CREATE OR REPLACE FUNCTION app.release_recurring_fill(p_run uuid, p_claim uuid) RETURNS void
LANGUAGE sql SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT app.require_service_role();
  UPDATE public.recurring_invoice_runs r
     SET status = 'pending', claim_id = NULL, claimed_at = NULL, template_version = NULL
   WHERE r.id = p_run AND r.claim_id = p_claim AND r.status = 'processing' AND r.pdf_path IS NULL;
$$;
REVOKE ALL ON FUNCTION app.release_recurring_fill(uuid, uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.release_recurring_fill(uuid, uuid) TO service_role;

-- Issuing recurring invoices, for the server's "recurring-invoices" job (service role only). The
-- month key of the runs, the schedule's row lock and the company's numbering lock (the one of
-- save_finance_document) together make every month of a schedule issue once and number once,
-- however often or concurrently the job runs; a retried run keeps its invoice.

CREATE OR REPLACE FUNCTION app.require_service_role() RETURNS void
LANGUAGE plpgsql STABLE
AS $$
BEGIN
  IF auth.role() IS DISTINCT FROM 'service_role' THEN
    RAISE EXCEPTION 'Only the server runs recurring invoices' USING ERRCODE = '42501';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.require_service_role() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.require_service_role() TO service_role;

-- The first run of digits of the payment terms, 30 without one: the days from issue to due.
CREATE OR REPLACE FUNCTION app.recurring_payment_term_days(p_terms text) RETURNS integer
LANGUAGE sql IMMUTABLE
AS $$
  SELECT coalesce(CASE WHEN length(m) <= 9 THEN m::integer END, 30)
    FROM (SELECT substring(coalesce(p_terms, '') FROM '[0-9]+') AS m) AS digits
$$;
GRANT EXECUTE ON FUNCTION app.recurring_payment_term_days(text) TO service_role;

-- The number of a generated invoice, by the rules of 2205; a supplier invoice gets an internal
-- reference "R" + yyyyMM + the month's next four digits until the supplier's own number is typed.
-- Called under the company's numbering lock.
CREATE OR REPLACE FUNCTION app.next_recurring_invoice_number(p_company uuid, p_payment_type text, p_mode text,
                                                             p_minimum bigint, p_issue date)
RETURNS text
LANGUAGE plpgsql STABLE
SET search_path = ''
AS $$
DECLARE
  prefix text;
  highest bigint;
BEGIN
  IF p_payment_type = 'credit' THEN
    prefix := 'R' || to_char(p_issue, 'YYYYMM');
    SELECT max(substr(btrim(i.invoice_number), 8)::bigint) INTO highest
      FROM public.invoices i
     WHERE i.company_id = p_company AND i.payment_type = 'credit'
       AND btrim(i.invoice_number) ~ ('^' || prefix || '[0-9]{4,12}$');
    RETURN prefix || lpad((coalesce(highest, 0) + 1)::text, 4, '0');
  ELSIF p_mode = 'consecutive' THEN
    SELECT max(n::bigint) INTO highest
      FROM app.outgoing_finance_numbers(p_company) AS n
     WHERE n ~ '^[0-9]{1,18}$' AND NOT app.is_monthly_finance_number(n);
    RETURN lpad((greatest(coalesce(p_minimum, 0), coalesce(highest, 0)) + 1)::text, 10, '0');
  END IF;
  prefix := to_char(p_issue, 'YYYYMM');
  SELECT max(substr(n, 7)::bigint) INTO highest
    FROM app.outgoing_finance_numbers(p_company) AS n
   WHERE n ~ ('^' || prefix || '[0-9]{4,12}$');
  RETURN prefix || lpad((coalesce(highest, 0) + 1)::text, 4, '0');
END
$$;
REVOKE ALL ON FUNCTION app.next_recurring_invoice_number(uuid, text, text, bigint, date) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.next_recurring_invoice_number(uuid, text, text, bigint, date) TO service_role;

-- The columns of `relation` among the keys of `row`: a snapshot written before a column existed
-- (or after one went) still inserts, the missing columns taking their defaults.
CREATE OR REPLACE FUNCTION app.recurring_insert_columns(p_relation regclass, p_row jsonb) RETURNS text
LANGUAGE sql STABLE
SET search_path = ''
AS $$
  SELECT string_agg(format('%I', a.attname), ', ' ORDER BY a.attnum)
    FROM pg_catalog.pg_attribute a
   WHERE a.attrelid = p_relation AND a.attnum > 0 AND NOT a.attisdropped AND p_row ? a.attname
$$;
REVOKE ALL ON FUNCTION app.recurring_insert_columns(regclass, jsonb) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.recurring_insert_columns(regclass, jsonb) TO service_role;

-- Issues up to p_limit due occurrences, oldest first, each in a subtransaction of its own: the run
-- (once per month), the invoice and its lines copied from the snapshot (envelopes as they are),
-- numbered, and the schedule moved to its next month. A server that was off catches up one month
-- per occurrence. Returns {"issued", "skipped", "failed"}.
CREATE OR REPLACE FUNCTION app.issue_due_recurring_invoices(p_limit integer DEFAULT 100)
RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  today date := app.today_sofia();
  s public.recurring_invoices;
  occurrence date;
  period date;
  v_run uuid;
  v_invoice uuid;
  v_number text;
  v_type text;
  header jsonb;
  line jsonb;
  columns text;
  failed_ids uuid[] := '{}';
  issued integer := 0;
  skipped integer := 0;
  steps integer := 0;
BEGIN
  PERFORM app.require_service_role();
  LOOP
    EXIT WHEN steps >= greatest(coalesce(p_limit, 0), 0);
    s := NULL;
    SELECT * INTO s FROM public.recurring_invoices r
     WHERE r.is_active AND r.next_run_date <= today
       AND (r.end_date IS NULL OR r.next_run_date <= r.end_date)
       AND NOT (r.id = ANY (failed_ids))
     ORDER BY r.next_run_date, r.id
     LIMIT 1
     FOR UPDATE SKIP LOCKED;
    EXIT WHEN s.id IS NULL;
    steps := steps + 1;
    occurrence := s.next_run_date;
    period := date_trunc('month', occurrence)::date;
    BEGIN
      v_run := NULL;
      INSERT INTO public.recurring_invoice_runs (company_id, recurring_invoice_id, period_month, occurrence_date,
                                                 invoice_number, status)
      VALUES (s.company_id, s.id, period, occurrence, '', 'pending')
      ON CONFLICT ON CONSTRAINT recurring_invoice_runs_month_key DO NOTHING
      RETURNING id INTO v_run;

      IF v_run IS NOT NULL THEN
        v_type := coalesce(s.invoice_snapshot ->> 'payment_type', 'debit');
        PERFORM pg_advisory_xact_lock(hashtextextended('finance_documents:' || s.company_id::text, 0));
        v_number := app.next_recurring_invoice_number(s.company_id, v_type, s.numbering_mode, s.minimum_number,
                                                      occurrence);
        header := s.invoice_snapshot || jsonb_build_object(
            'id', gen_random_uuid(), 'company_id', s.company_id, 'user_id', s.sender_user_id,
            'invoice_number', v_number, 'issue_date', occurrence,
            'due_date', occurrence + app.recurring_payment_term_days(s.invoice_snapshot ->> 'payment_terms'),
            'status', CASE WHEN v_type = 'credit' THEN 'received' ELSE 'draft' END,
            'payment_type', v_type, 'is_proforma', s.is_proforma, 'is_copy', false, 'trip_ids', '[]'::jsonb,
            'payment_term_start_date', NULL, 'purchase_order_number', NULL, 'source_total_amount', NULL,
            'file_url', NULL, 'is_auto_numbered', true, 'primary_trip_id', NULL);
        -- Keys that hold null take the column's default where it has one (a snapshot has no say
        -- in NOT NULL columns it left empty).
        header := jsonb_strip_nulls(header);
        columns := app.recurring_insert_columns('public.invoices'::regclass, header);
        EXECUTE format('INSERT INTO public.invoices (%s) SELECT %s FROM jsonb_populate_record(NULL::public.invoices, $1) r '
                       'RETURNING id', columns, columns)
          INTO v_invoice USING header;
        FOR line IN SELECT e.item FROM jsonb_array_elements(s.items_snapshot) AS e (item)
                     WHERE jsonb_typeof(e.item) = 'object' LOOP
          line := jsonb_strip_nulls(line || jsonb_build_object('id', gen_random_uuid(), 'invoice_id', v_invoice,
                                                                'company_id', s.company_id, 'trip_id', NULL,
                                                                'created_at', now()));
          columns := app.recurring_insert_columns('public.invoice_line_items'::regclass, line);
          EXECUTE format('INSERT INTO public.invoice_line_items (%s) SELECT %s '
                         'FROM jsonb_populate_record(NULL::public.invoice_line_items, $1) r', columns, columns)
            USING line;
        END LOOP;
        UPDATE public.recurring_invoice_runs r
           SET invoice_id = v_invoice, invoice_number = v_number,
               invoice_revision = (SELECT i.updated_at FROM public.invoices i WHERE i.id = v_invoice)
         WHERE r.id = v_run;
        issued := issued + 1;
      ELSE
        skipped := skipped + 1;
      END IF;
      UPDATE public.recurring_invoices r
         SET next_run_date = app.recurring_occurrence_on_or_after((period + interval '1 month')::date, r.billing_day)
       WHERE r.id = s.id;
    EXCEPTION WHEN others THEN
      failed_ids := failed_ids || s.id;
      UPDATE public.recurring_invoices r SET last_error_code = 'issue_failed' WHERE r.id = s.id;
    END;
  END LOOP;
  RETURN jsonb_build_object('issued', issued, 'skipped', skipped, 'failed', cardinality(failed_ids));
END
$$;
REVOKE ALL ON FUNCTION app.issue_due_recurring_invoices(integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.issue_due_recurring_invoices(integer) TO service_role;

-- Marks a run failed with its code; the codes that need the user's hand show on the schedule too.
CREATE OR REPLACE FUNCTION app.fail_recurring_run(p_run uuid, p_code text) RETURNS void
LANGUAGE sql
SET search_path = ''
AS $$
  UPDATE public.recurring_invoice_runs r
     SET status = 'failed', error_code = p_code, claim_id = NULL, claimed_at = NULL
   WHERE r.id = p_run;
  UPDATE public.recurring_invoices s SET last_error_code = p_code
   WHERE s.id = (SELECT r.recurring_invoice_id FROM public.recurring_invoice_runs r WHERE r.id = p_run)
     AND p_code IN ('sender_unavailable', 'template_invalid');
$$;
REVOKE ALL ON FUNCTION app.fail_recurring_run(uuid, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.fail_recurring_run(uuid, text) TO service_role;

-- Runs whose PDF is still to be filled, claimed for p_claim: pending ones, and processing ones whose
-- claim is older than ten minutes (a server stopped mid-fill). An invoice edited since it was
-- issued, or deleted, fails its run instead.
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
    SELECT r.id, r.invoice_id, r.invoice_revision, i.updated_at AS invoice_updated
      FROM public.recurring_invoice_runs r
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
    ELSE
      UPDATE public.recurring_invoice_runs r SET status = 'processing', claim_id = p_claim, claimed_at = app.now()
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

-- The filled PDF of a claimed run is stored (p_file_url, p_pdf_path); it becomes the invoice's PDF
-- only while the invoice is the one issued. Returns the run's new status.
CREATE OR REPLACE FUNCTION app.finish_recurring_fill(p_run uuid, p_claim uuid, p_pdf_path text, p_file_url text)
RETURNS text
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  run public.recurring_invoice_runs;
  invoice public.invoices;
  emails boolean;
  next_status text;
BEGIN
  PERFORM app.require_service_role();
  SELECT * INTO run FROM public.recurring_invoice_runs r WHERE r.id = p_run AND r.claim_id = p_claim FOR UPDATE;
  IF run.id IS NULL THEN
    RETURN NULL;
  END IF;
  SELECT * INTO invoice FROM public.invoices i WHERE i.id = run.invoice_id FOR UPDATE;
  IF invoice.id IS NULL OR invoice.updated_at IS DISTINCT FROM run.invoice_revision THEN
    PERFORM app.fail_recurring_run(p_run, CASE WHEN invoice.id IS NULL THEN 'invoice_missing' ELSE 'invoice_changed' END);
    RETURN 'failed';
  END IF;
  UPDATE public.invoices i SET file_url = p_file_url, updated_at = clock_timestamp() WHERE i.id = invoice.id;
  SELECT s.auto_email INTO emails FROM public.recurring_invoices s WHERE s.id = run.recurring_invoice_id;
  next_status := CASE WHEN emails THEN 'pending' ELSE 'completed' END;
  UPDATE public.recurring_invoice_runs r
     SET pdf_path = p_pdf_path, status = next_status, claim_id = NULL, claimed_at = NULL,
         invoice_revision = (SELECT i.updated_at FROM public.invoices i WHERE i.id = invoice.id)
   WHERE r.id = p_run;
  RETURN next_status;
END
$$;
REVOKE ALL ON FUNCTION app.finish_recurring_fill(uuid, uuid, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.finish_recurring_fill(uuid, uuid, text, text) TO service_role;

-- Runs with a PDF whose e-mail is due, claimed for p_claim. Paused schedules wait; a schedule whose
-- e-mail was switched off completes its run unsent; an edited invoice fails its run; a sender who
-- left the company, has no connected Gmail or no sealed copy of it fails with
-- "sender_unavailable". A delivery claimed long ago by a server that stopped is not sent again:
-- whether it left is unknown.
CREATE OR REPLACE FUNCTION app.claim_recurring_deliveries(p_claim uuid, p_limit integer)
RETURNS TABLE (run_id uuid, company_id uuid, sender_user_id uuid, invoice_number text, issue_date date,
               due_date date, pdf_path text, delivery_seal text, sender_seal text)
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  candidate record;
BEGIN
  PERFORM app.require_service_role();
  UPDATE public.recurring_invoice_runs r
     SET status = 'delivery_unknown', claim_id = NULL, claimed_at = NULL
   WHERE r.status = 'processing' AND r.pdf_path IS NOT NULL AND r.claimed_at < app.now() - interval '10 minutes';
  FOR candidate IN
    SELECT r.id, r.invoice_revision, i.updated_at AS invoice_updated, s.auto_email, s.sender_user_id AS sender,
           s.company_id AS company,
           EXISTS (SELECT 1 FROM public.company_members m
                    WHERE m.user_id = s.sender_user_id AND m.company_id = s.company_id AND m.role::text <> 'driver')
           AND EXISTS (SELECT 1 FROM public.gmail_connections g
                        WHERE g.user_id = s.sender_user_id AND g.company_id = s.company_id AND g.is_connected)
           AND EXISTS (SELECT 1 FROM public.gmail_sender_seals g
                        WHERE g.user_id = s.sender_user_id AND g.company_id = s.company_id)
           AND EXISTS (SELECT 1 FROM public.recurring_invoice_delivery_seals d WHERE d.recurring_invoice_id = s.id)
             AS sender_ready
      FROM public.recurring_invoice_runs r
      JOIN public.recurring_invoices s ON s.id = r.recurring_invoice_id
      LEFT JOIN public.invoices i ON i.id = r.invoice_id
     WHERE r.status = 'pending' AND r.pdf_path IS NOT NULL AND s.is_active
     ORDER BY r.occurrence_date, r.id
     LIMIT greatest(coalesce(p_limit, 0), 0)
     FOR UPDATE OF r SKIP LOCKED
  LOOP
    IF NOT candidate.auto_email THEN
      UPDATE public.recurring_invoice_runs r SET status = 'completed' WHERE r.id = candidate.id;
    ELSIF candidate.invoice_updated IS NULL THEN
      PERFORM app.fail_recurring_run(candidate.id, 'invoice_missing');
    ELSIF candidate.invoice_updated IS DISTINCT FROM candidate.invoice_revision THEN
      PERFORM app.fail_recurring_run(candidate.id, 'invoice_changed');
    ELSIF candidate.sender IS NULL OR NOT candidate.sender_ready THEN
      PERFORM app.fail_recurring_run(candidate.id, 'sender_unavailable');
    ELSE
      UPDATE public.recurring_invoice_runs r SET status = 'processing', claim_id = p_claim, claimed_at = app.now()
       WHERE r.id = candidate.id;
    END IF;
  END LOOP;
  RETURN QUERY
    SELECT r.id, r.company_id, s.sender_user_id, r.invoice_number, i.issue_date, i.due_date, r.pdf_path,
           d.sealed, g.sealed
      FROM public.recurring_invoice_runs r
      JOIN public.recurring_invoices s ON s.id = r.recurring_invoice_id
      JOIN public.invoices i ON i.id = r.invoice_id
      JOIN public.recurring_invoice_delivery_seals d ON d.recurring_invoice_id = s.id
      JOIN public.gmail_sender_seals g ON g.user_id = s.sender_user_id AND g.company_id = s.company_id
     WHERE r.claim_id = p_claim AND r.status = 'processing';
END
$$;
REVOKE ALL ON FUNCTION app.claim_recurring_deliveries(uuid, integer) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.claim_recurring_deliveries(uuid, integer) TO service_role;

-- The outcome of one claimed delivery: "sent", "unknown" (the request left and no answer came) or
-- "failed" with its code.
CREATE OR REPLACE FUNCTION app.finish_recurring_delivery(p_run uuid, p_claim uuid, p_outcome text, p_code text)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  PERFORM app.require_service_role();
  IF NOT EXISTS (SELECT 1 FROM public.recurring_invoice_runs r WHERE r.id = p_run AND r.claim_id = p_claim) THEN
    RETURN;
  END IF;
  IF p_outcome = 'sent' THEN
    UPDATE public.recurring_invoice_runs r
       SET status = 'completed', emailed_at = app.now(), error_code = NULL, claim_id = NULL, claimed_at = NULL
     WHERE r.id = p_run;
  ELSIF p_outcome = 'unknown' THEN
    UPDATE public.recurring_invoice_runs r
       SET status = 'delivery_unknown', error_code = NULL, claim_id = NULL, claimed_at = NULL
     WHERE r.id = p_run;
  ELSE
    PERFORM app.fail_recurring_run(p_run, coalesce(p_code, 'delivery_failed'));
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.finish_recurring_delivery(uuid, uuid, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.finish_recurring_delivery(uuid, uuid, text, text) TO service_role;

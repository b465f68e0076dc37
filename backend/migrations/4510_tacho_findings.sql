-- Compliance findings of the tachograph data: each breach of the driving, rest and working-time
-- rules that the server's check finds in a subject's effective days, and the exception evidence
-- that a reviewer documents for one.
--
-- The server writes the findings (as service_role); office members read both tables, drivers
-- nothing. Reviews go only through the procedures below: owners and admins, the reviewer being
-- the caller.

CREATE TABLE IF NOT EXISTS public.tacho_compliance_findings (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    subject_id uuid NOT NULL REFERENCES public.tacho_subjects (id) ON DELETE CASCADE,
    rule_code text NOT NULL CHECK (rule_code ~ '^[A-Z0-9_]{1,64}$'),
    severity text NOT NULL CHECK (severity IN ('warning', 'critical')),
    assessment text NOT NULL DEFAULT 'potential' CHECK (assessment IN ('potential', 'confirmed', 'dismissed')),
    title text NOT NULL,
    description text NOT NULL DEFAULT '',
    period_start timestamptz NOT NULL,
    period_end timestamptz NOT NULL,
    measured_minutes integer,
    limit_minutes integer,
    status text NOT NULL DEFAULT 'open' CHECK (status IN ('open', 'reviewed')),
    reviewed_by uuid,
    reviewed_at timestamptz,
    review_note text,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT tacho_compliance_findings_unique UNIQUE (subject_id, rule_code, period_start)
);
CREATE INDEX IF NOT EXISTS tacho_compliance_findings_list_idx
    ON public.tacho_compliance_findings (company_id, created_at DESC);

CREATE TABLE IF NOT EXISTS public.tacho_exception_evidence (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    subject_id uuid REFERENCES public.tacho_subjects (id) ON DELETE CASCADE,
    finding_id uuid REFERENCES public.tacho_compliance_findings (id) ON DELETE SET NULL,
    exception_type text NOT NULL CHECK (exception_type IN ('operational_derogation', 'ferry_train_interruption',
        'emergency_article_12', 'manual_record_correction', 'other')),
    regulation_reference text,
    valid_from timestamptz NOT NULL,
    valid_to timestamptz NOT NULL,
    note text NOT NULL CHECK (length(btrim(note)) BETWEEN 1 AND 4000),
    status text NOT NULL DEFAULT 'pending' CHECK (status IN ('pending', 'accepted', 'rejected')),
    created_by uuid,
    reviewed_by uuid,
    reviewed_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS tacho_exception_evidence_list_idx
    ON public.tacho_exception_evidence (company_id, created_at DESC);

SELECT app.install_row_triggers('public.tacho_compliance_findings', fill_company => false);
SELECT app.install_row_triggers('public.tacho_exception_evidence', fill_company => false);

ALTER TABLE public.tacho_compliance_findings ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.tacho_exception_evidence ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS tacho_compliance_findings_office ON public.tacho_compliance_findings;
CREATE POLICY tacho_compliance_findings_office ON public.tacho_compliance_findings FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.reads_tacho_of(company_id));
DROP POLICY IF EXISTS tacho_exception_evidence_office ON public.tacho_exception_evidence;
CREATE POLICY tacho_exception_evidence_office ON public.tacho_exception_evidence FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND app.reads_tacho_of(company_id));

REVOKE ALL ON public.tacho_compliance_findings, public.tacho_exception_evidence FROM anon, authenticated;
GRANT SELECT ON public.tacho_compliance_findings, public.tacho_exception_evidence TO authenticated;
GRANT ALL ON public.tacho_compliance_findings, public.tacho_exception_evidence TO service_role;
SELECT realtime.publish('public.tacho_compliance_findings');

-- An open finding of the caller's company marked reviewed by the caller, with the note (none
-- clears an earlier one).
CREATE OR REPLACE FUNCTION public.review_tacho_finding(p_finding_id uuid, p_note text DEFAULT NULL) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
BEGIN
  UPDATE public.tacho_compliance_findings
     SET status = 'reviewed', reviewed_by = auth.uid(), reviewed_at = now(),
         review_note = nullif(btrim(coalesce(p_note, '')), '')
   WHERE id = p_finding_id AND company_id = company;
  IF NOT FOUND THEN
    RAISE EXCEPTION 'Tachograph finding not found' USING ERRCODE = 'P0002';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION public.review_tacho_finding(uuid, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.review_tacho_finding(uuid, text) TO authenticated, service_role;

-- Pending evidence for an open finding of the caller's company (its subject, rule code and
-- period), and the finding reviewed with "Pending exception evidence: <type>", together.
CREATE OR REPLACE FUNCTION public.save_tacho_exception_evidence(p_finding_id uuid, p_exception_type text, p_note text)
RETURNS uuid
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
  finding public.tacho_compliance_findings;
  evidence uuid;
BEGIN
  IF p_exception_type IS NULL OR p_exception_type NOT IN ('operational_derogation', 'ferry_train_interruption',
       'emergency_article_12', 'manual_record_correction', 'other') THEN
    RAISE EXCEPTION 'Unknown exception type' USING ERRCODE = '22023';
  END IF;
  IF p_note IS NULL OR btrim(p_note) = '' THEN
    RAISE EXCEPTION 'The evidence note is required' USING ERRCODE = '22023';
  END IF;
  IF length(btrim(p_note)) > 4000 THEN
    RAISE EXCEPTION 'The evidence note is too long' USING ERRCODE = '22023';
  END IF;
  SELECT * INTO finding FROM public.tacho_compliance_findings
   WHERE id = p_finding_id AND company_id = company FOR UPDATE;
  IF finding.id IS NULL THEN
    RAISE EXCEPTION 'Tachograph finding not found' USING ERRCODE = 'P0002';
  END IF;
  INSERT INTO public.tacho_exception_evidence (company_id, subject_id, finding_id, exception_type,
      regulation_reference, valid_from, valid_to, note, status, created_by)
  VALUES (company, finding.subject_id, finding.id, p_exception_type, finding.rule_code, finding.period_start,
      finding.period_end, btrim(p_note), 'pending', auth.uid())
  RETURNING id INTO evidence;
  UPDATE public.tacho_compliance_findings
     SET status = 'reviewed', reviewed_by = auth.uid(), reviewed_at = now(),
         review_note = 'Pending exception evidence: ' || p_exception_type
   WHERE id = finding.id;
  RETURN evidence;
END
$$;
REVOKE ALL ON FUNCTION public.save_tacho_exception_evidence(uuid, text, text) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.save_tacho_exception_evidence(uuid, text, text) TO authenticated, service_role;

-- Pending evidence of the caller's company accepted or rejected by the caller.
CREATE OR REPLACE FUNCTION public.review_tacho_exception_evidence(p_evidence_id uuid, p_accepted boolean)
RETURNS void
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_tacho_manager();
BEGIN
  IF p_accepted IS NULL THEN
    RAISE EXCEPTION 'Accept or reject the evidence' USING ERRCODE = '22023';
  END IF;
  UPDATE public.tacho_exception_evidence
     SET status = CASE WHEN p_accepted THEN 'accepted' ELSE 'rejected' END,
         reviewed_by = auth.uid(), reviewed_at = now()
   WHERE id = p_evidence_id AND company_id = company AND status = 'pending';
  IF NOT FOUND THEN
    RAISE EXCEPTION 'No pending exception evidence with this id' USING ERRCODE = 'P0002';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION public.review_tacho_exception_evidence(uuid, boolean) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.review_tacho_exception_evidence(uuid, boolean) TO authenticated, service_role;

-- The server's check: one finding upserted for its subject, rule and period start. A reviewed
-- finding is never reopened nor changed.
CREATE OR REPLACE FUNCTION app.upsert_tacho_finding(p_company_id uuid, p_subject_id uuid, p_rule_code text,
    p_severity text, p_title text, p_period_start timestamptz, p_period_end timestamptz,
    p_measured integer, p_limit integer) RETURNS boolean
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
BEGIN
  INSERT INTO public.tacho_compliance_findings AS f (company_id, subject_id, rule_code, severity, assessment, title,
      period_start, period_end, measured_minutes, limit_minutes, status)
  SELECT p_company_id, s.id, p_rule_code, p_severity, 'potential', p_title, p_period_start, p_period_end,
         p_measured, p_limit, 'open'
  FROM public.tacho_subjects s WHERE s.id = p_subject_id AND s.company_id = p_company_id
  ON CONFLICT ON CONSTRAINT tacho_compliance_findings_unique DO UPDATE
     SET period_end = EXCLUDED.period_end, measured_minutes = EXCLUDED.measured_minutes,
         limit_minutes = EXCLUDED.limit_minutes, severity = EXCLUDED.severity
   WHERE f.status = 'open'
     AND (f.period_end, f.measured_minutes, f.limit_minutes, f.severity)
         IS DISTINCT FROM (EXCLUDED.period_end, EXCLUDED.measured_minutes, EXCLUDED.limit_minutes, EXCLUDED.severity);
  RETURN FOUND;
END
$$;
REVOKE ALL ON FUNCTION app.upsert_tacho_finding(uuid, uuid, text, text, text, timestamptz, timestamptz, integer, integer)
    FROM PUBLIC, anon, authenticated;
GRANT EXECUTE ON FUNCTION app.upsert_tacho_finding(uuid, uuid, text, text, text, timestamptz, timestamptz, integer, integer)
    TO service_role;

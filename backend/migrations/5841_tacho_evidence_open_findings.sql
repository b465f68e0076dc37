-- Exception evidence is taken by an open finding only: a finding already reviewed keeps its
-- reviewer, time and note instead of being reviewed over again by the evidence.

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
  -- A reviewed finding keeps its reviewer, time and note.
  IF finding.status <> 'open' THEN
    RAISE EXCEPTION 'Tachograph finding is already reviewed' USING ERRCODE = 'P0001';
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

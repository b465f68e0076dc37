-- The data health card needs two marks of each identity's saved downloads: the last day any of
-- them covers and when its newest parsed DDD file came. It read every download the company ever
-- saved (a row each, without order, so past the REST read's row limit some identities lost their
-- marks); this view answers one row per identity. Read with the caller's rights: the imports' own
-- row filters apply. A filter on subject_id reaches the grouping, so the planner reads only that
-- identity's downloads through tacho_imports_subject_idx.
CREATE OR REPLACE VIEW public.tacho_subject_import_marks WITH (security_invoker = true) AS
SELECT i.subject_id,
       i.company_id,
       max(i.coverage_end) AS coverage_end,
       max(i.imported_at) FILTER (WHERE i.source_type = 'ddd' AND i.parse_status = 'parsed') AS archived_at
FROM public.tacho_imports i
WHERE i.subject_id IS NOT NULL
GROUP BY i.subject_id, i.company_id;

REVOKE ALL ON public.tacho_subject_import_marks FROM anon;
GRANT SELECT ON public.tacho_subject_import_marks TO authenticated;
GRANT ALL ON public.tacho_subject_import_marks TO service_role;

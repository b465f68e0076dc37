-- In-app notifications raised where events happen: a trigger of a source table writes one row
-- per office member of the company (drivers get none), so nothing is lost while no application
-- runs. The read marks live beside them per user and company and follow the user to every
-- device; they also hold the marks of the items the application derives itself (traffic-ban
-- warnings), whose ids the feed procedure is handed.
--
-- Clients only read their own rows; rows are written by the source triggers (through
-- app.notify_company / app.clear_notifications), read marks through mark_notifications_read,
-- and the server's job runner prunes both (app.prune_notifications).

CREATE TABLE IF NOT EXISTS public.notifications (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    recipient_user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    kind text NOT NULL CHECK (kind IN ('geofence_alert', 'predictive_eta_late', 'tacho_compliance', 'tacho_sync')),
    item_id text NOT NULL CHECK (length(item_id) BETWEEN 1 AND 200),
    -- The key the source clears by: the source row's id, or for sync runs their account.
    source_id text,
    data jsonb NOT NULL DEFAULT '{}'::jsonb CHECK (jsonb_typeof(data) = 'object'),
    occurred_at timestamptz NOT NULL,
    cleared_at timestamptz,
    created_at timestamptz NOT NULL DEFAULT now(),
    CONSTRAINT notifications_item_unique UNIQUE (company_id, recipient_user_id, item_id)
);
CREATE INDEX IF NOT EXISTS notifications_feed_idx
    ON public.notifications (recipient_user_id, company_id, kind, occurred_at DESC) WHERE cleared_at IS NULL;
CREATE INDEX IF NOT EXISTS notifications_source_idx
    ON public.notifications (company_id, kind, source_id) WHERE cleared_at IS NULL;
CREATE INDEX IF NOT EXISTS notifications_prune_idx ON public.notifications (created_at);
CREATE INDEX IF NOT EXISTS notifications_cleared_idx ON public.notifications (cleared_at) WHERE cleared_at IS NOT NULL;

CREATE TABLE IF NOT EXISTS public.notification_reads (
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    user_id uuid NOT NULL REFERENCES auth.users (id) ON DELETE CASCADE,
    item_id text NOT NULL CHECK (length(item_id) BETWEEN 1 AND 200),
    read_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (company_id, user_id, item_id)
);
CREATE INDEX IF NOT EXISTS notification_reads_prune_idx ON public.notification_reads (read_at);

ALTER TABLE public.notifications ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.notification_reads ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS notifications_own ON public.notifications;
CREATE POLICY notifications_own ON public.notifications FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND recipient_user_id = (SELECT auth.uid()));
DROP POLICY IF EXISTS notification_reads_own ON public.notification_reads;
CREATE POLICY notification_reads_own ON public.notification_reads FOR SELECT TO authenticated
    USING (company_id = (SELECT app.current_company_id()) AND user_id = (SELECT auth.uid()));

REVOKE ALL ON public.notifications, public.notification_reads FROM anon, authenticated;
GRANT SELECT ON public.notifications, public.notification_reads TO authenticated;
GRANT ALL ON public.notifications, public.notification_reads TO service_role;
SELECT realtime.publish('public.notifications');

-- One row per office member of the company for the item; a row that exists already takes the new
-- data and time and is raised again (not cleared). Read marks stay as they are.
CREATE OR REPLACE FUNCTION app.notify_company(p_company_id uuid, p_kind text, p_item_id text, p_source_id text,
    p_data jsonb, p_occurred_at timestamptz) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  raised integer;
BEGIN
  IF p_company_id IS NULL OR p_item_id IS NULL THEN
    RETURN 0;
  END IF;
  INSERT INTO public.notifications (company_id, recipient_user_id, kind, item_id, source_id, data, occurred_at,
                                    created_at)
  SELECT m.company_id, m.user_id, p_kind, p_item_id, p_source_id, coalesce(p_data, '{}'::jsonb),
         coalesce(p_occurred_at, app.now()), app.now()
  FROM public.company_members m
  WHERE m.company_id = p_company_id AND m.role <> 'driver'
  ON CONFLICT (company_id, recipient_user_id, item_id) DO UPDATE
    SET kind = excluded.kind, source_id = excluded.source_id, data = excluded.data,
        occurred_at = excluded.occurred_at, cleared_at = NULL;
  GET DIAGNOSTICS raised = ROW_COUNT;
  RETURN raised;
END
$$;
REVOKE ALL ON FUNCTION app.notify_company(uuid, text, text, text, jsonb, timestamptz) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.notify_company(uuid, text, text, text, jsonb, timestamptz) TO service_role;

-- Clears the company's items of a kind raised from a source key, all but p_keep_item_id.
CREATE OR REPLACE FUNCTION app.clear_notifications(p_company_id uuid, p_kind text, p_source_id text,
    p_keep_item_id text DEFAULT NULL) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  cleared integer;
BEGIN
  UPDATE public.notifications n SET cleared_at = app.now()
  WHERE n.company_id = p_company_id AND n.kind = p_kind AND n.source_id = p_source_id
    AND n.cleared_at IS NULL AND n.item_id IS DISTINCT FROM p_keep_item_id;
  GET DIAGNOSTICS cleared = ROW_COUNT;
  RETURN cleared;
END
$$;
REVOKE ALL ON FUNCTION app.clear_notifications(uuid, text, text, text) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.clear_notifications(uuid, text, text, text) TO service_role;

CREATE OR REPLACE FUNCTION app.require_notification_member() RETURNS uuid
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.current_company_id();
BEGIN
  IF auth.uid() IS NULL OR company IS NULL THEN
    RAISE EXCEPTION 'Not a member of a company' USING ERRCODE = '42501';
  END IF;
  RETURN company;
END
$$;
REVOKE ALL ON FUNCTION app.require_notification_member() FROM PUBLIC;

-- Validates a list of item ids handed by a client: at most 100 ids of 1 to 200 characters.
CREATE OR REPLACE FUNCTION app.check_notification_item_ids(p_item_ids text[]) RETURNS void
LANGUAGE plpgsql IMMUTABLE
SET search_path = ''
AS $$
BEGIN
  IF p_item_ids IS NULL THEN
    RETURN;
  END IF;
  IF coalesce(array_length(p_item_ids, 1), 0) > 100 THEN
    RAISE EXCEPTION 'At most 100 notification ids at once' USING ERRCODE = '22023';
  END IF;
  IF EXISTS (SELECT 1 FROM unnest(p_item_ids) AS i(item_id)
             WHERE i.item_id IS NULL OR length(i.item_id) NOT BETWEEN 1 AND 200) THEN
    RAISE EXCEPTION 'A notification id has 1 to 200 characters' USING ERRCODE = '22023';
  END IF;
END
$$;
REVOKE ALL ON FUNCTION app.check_notification_item_ids(text[]) FROM PUBLIC;

-- The caller's feed: the uncleared items in the feed's order (late arrivals, at most 20, then
-- tachograph findings, at most 20, then the tachograph sync items of the last 24 hours, then
-- every other item; each group newest first), the first p_limit of them with their read marks,
-- the unread count of the whole merged list, and which of the client's own item ids
-- (p_local_item_ids) the caller has read.
CREATE OR REPLACE FUNCTION public.get_notification_feed(p_limit integer DEFAULT 50,
    p_local_item_ids text[] DEFAULT NULL) RETURNS jsonb
LANGUAGE plpgsql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_notification_member();
  me uuid := auth.uid();
  result jsonb;
BEGIN
  IF p_limit IS NULL OR p_limit NOT BETWEEN 1 AND 200 THEN
    RAISE EXCEPTION 'The feed shows 1 to 200 items' USING ERRCODE = '22023';
  END IF;
  PERFORM app.check_notification_item_ids(p_local_item_ids);
  WITH merged AS (
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, 1 AS grp FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'predictive_eta_late' AND n.cleared_at IS NULL
     ORDER BY n.occurred_at DESC, n.item_id LIMIT 20)
    UNION ALL
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, 2 FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'tacho_compliance' AND n.cleared_at IS NULL
     ORDER BY n.occurred_at DESC, n.item_id LIMIT 20)
    UNION ALL
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, 3 FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.kind = 'tacho_sync' AND n.cleared_at IS NULL
       AND n.occurred_at >= app.now() - interval '24 hours')
    UNION ALL
    (SELECT n.item_id, n.kind, n.data, n.occurred_at, 4 FROM public.notifications n
     WHERE n.recipient_user_id = me AND n.company_id = company AND n.cleared_at IS NULL
       AND n.kind NOT IN ('predictive_eta_late', 'tacho_compliance', 'tacho_sync'))
  ), marked AS (
    SELECT m.*, EXISTS (SELECT 1 FROM public.notification_reads r
                        WHERE r.company_id = company AND r.user_id = me AND r.item_id = m.item_id) AS read,
           row_number() OVER (ORDER BY m.grp, m.occurred_at DESC, m.item_id) AS position
    FROM merged m
  )
  SELECT jsonb_build_object(
    'items', coalesce((SELECT jsonb_agg(jsonb_build_object(
                 'id', k.item_id, 'item_id', k.item_id, 'kind', k.kind, 'data', k.data,
                 'occurred_at', to_char(k.occurred_at AT TIME ZONE 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
                 'read', k.read) ORDER BY k.position)
               FROM marked k WHERE k.position <= p_limit), '[]'::jsonb),
    'unread_count', (SELECT count(*) FROM marked k WHERE NOT k.read),
    'read_local_ids', coalesce((SELECT jsonb_agg(DISTINCT r.item_id) FROM public.notification_reads r
                                WHERE r.company_id = company AND r.user_id = me
                                  AND r.item_id = ANY (coalesce(p_local_item_ids, '{}'::text[]))), '[]'::jsonb))
  INTO result;
  RETURN result;
END
$$;
REVOKE ALL ON FUNCTION public.get_notification_feed(integer, text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.get_notification_feed(integer, text[]) TO authenticated;

-- Marks the items read for the caller in the caller's company; returns how many were not read yet.
CREATE OR REPLACE FUNCTION public.mark_notifications_read(p_item_ids text[]) RETURNS integer
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  company uuid := app.require_notification_member();
  marked integer;
BEGIN
  IF p_item_ids IS NULL THEN
    RAISE EXCEPTION 'No notification ids given' USING ERRCODE = '22023';
  END IF;
  PERFORM app.check_notification_item_ids(p_item_ids);
  INSERT INTO public.notification_reads (company_id, user_id, item_id, read_at)
  SELECT DISTINCT company, auth.uid(), i.item_id, app.now() FROM unnest(p_item_ids) AS i(item_id)
  ON CONFLICT (company_id, user_id, item_id) DO NOTHING;
  GET DIAGNOSTICS marked = ROW_COUNT;
  RETURN marked;
END
$$;
REVOKE ALL ON FUNCTION public.mark_notifications_read(text[]) FROM PUBLIC, anon;
GRANT EXECUTE ON FUNCTION public.mark_notifications_read(text[]) TO authenticated;

-- Cleared items go after 7 days, every item and read mark after 90; running it again removes
-- nothing more. Only the server runs it.
CREATE OR REPLACE FUNCTION app.prune_notifications() RETURNS jsonb
LANGUAGE plpgsql SECURITY DEFINER
SET search_path = ''
AS $$
DECLARE
  cleared integer;
  aged integer;
  reads integer;
BEGIN
  DELETE FROM public.notifications WHERE cleared_at < app.now() - interval '7 days';
  GET DIAGNOSTICS cleared = ROW_COUNT;
  DELETE FROM public.notifications WHERE created_at < app.now() - interval '90 days';
  GET DIAGNOSTICS aged = ROW_COUNT;
  DELETE FROM public.notification_reads WHERE read_at < app.now() - interval '90 days';
  GET DIAGNOSTICS reads = ROW_COUNT;
  RETURN jsonb_build_object('cleared', cleared, 'aged', aged, 'reads', reads);
END
$$;
REVOKE ALL ON FUNCTION app.prune_notifications() FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.prune_notifications() TO service_role;

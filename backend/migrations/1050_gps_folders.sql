-- The user-defined folders of the GPS screens and the placement of vehicles in them.

CREATE TABLE IF NOT EXISTS public.gps_folders (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    name text NOT NULL,
    color text,
    sort_order integer NOT NULL DEFAULT 0,
    is_collapsed boolean NOT NULL DEFAULT false,
    created_at timestamptz NOT NULL DEFAULT now(),
    updated_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS gps_folders_company_idx ON public.gps_folders (company_id, sort_order);

-- truck_id holds a truck id or, in older rows, a provider's bare vehicle id: text, no foreign key.
CREATE TABLE IF NOT EXISTS public.truck_folder_assignments (
    id uuid PRIMARY KEY DEFAULT gen_random_uuid(),
    company_id uuid NOT NULL REFERENCES public.companies (id) ON DELETE CASCADE,
    truck_id text NOT NULL,
    vehicle_key text,
    folder_id uuid NOT NULL REFERENCES public.gps_folders (id) ON DELETE CASCADE,
    sort_order integer NOT NULL DEFAULT 0,
    created_at timestamptz NOT NULL DEFAULT now()
);
CREATE INDEX IF NOT EXISTS truck_folder_assignments_folder_idx ON public.truck_folder_assignments (folder_id, sort_order);

CREATE OR REPLACE FUNCTION app.is_company_gps_folder(target uuid) RETURNS boolean
LANGUAGE sql STABLE SECURITY DEFINER
SET search_path = ''
AS $$
  SELECT EXISTS (SELECT 1 FROM public.gps_folders f WHERE f.id = target AND f.company_id = app.current_company_id())
$$;
REVOKE ALL ON FUNCTION app.is_company_gps_folder(uuid) FROM PUBLIC;
GRANT EXECUTE ON FUNCTION app.is_company_gps_folder(uuid) TO authenticated, service_role;

SELECT app.install_row_triggers('public.gps_folders');
SELECT app.install_row_triggers('public.truck_folder_assignments', touch => false);

ALTER TABLE public.gps_folders ENABLE ROW LEVEL SECURITY;
ALTER TABLE public.truck_folder_assignments ENABLE ROW LEVEL SECURITY;

DROP POLICY IF EXISTS gps_folders_company ON public.gps_folders;
CREATE POLICY gps_folders_company ON public.gps_folders FOR ALL TO authenticated
    USING (company_id = app.current_company_id())
    WITH CHECK (company_id = app.current_company_id());
DROP POLICY IF EXISTS truck_folder_assignments_company ON public.truck_folder_assignments;
CREATE POLICY truck_folder_assignments_company ON public.truck_folder_assignments FOR ALL TO authenticated
    USING (company_id = app.current_company_id())
    WITH CHECK (company_id = app.current_company_id() AND app.is_company_gps_folder(folder_id));
